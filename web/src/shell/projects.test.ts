import { expect, it, vi } from "vitest";
import { companyProjects, type CompanyStoreLike } from "./projects";

function fakeStore() {
  let db = { projects: [{ id: "a", name: "فيلا", lines: [{ id: "l1", qty: 1 }] }] };
  const listeners = new Set<() => void>();
  const set = (next: typeof db) => {
    db = next;
    listeners.forEach((l) => l());
  };
  const store: CompanyStoreLike & { edit(qty: number): void } = {
    current: () => db,
    subscribe: (l) => (listeners.add(l), () => listeners.delete(l)),
    flush: vi.fn(async () => undefined),
    saveProject: vi.fn((p) => set({ projects: db.projects.map((x) => (x.id === p.id ? (p as typeof x) : x)) })),
    revertProject: vi.fn((p) => set({ projects: db.projects.map((x) => (x.id === p.id ? (p as typeof x) : x)) })),
    edit: (qty) => set({ projects: [{ ...db.projects[0], lines: [{ id: "l1", qty }] }] }),
  };
  return store;
}

it("a project counts as changed from its opening until it is saved, and discarding puts it back", async () => {
  const store = fakeStore();
  const p = companyProjects(store, () => "price");
  p.opened("a");
  expect(p.changed("a")).toBe(false);
  store.edit(5);
  expect(p.changed("a")).toBe(true);
  await p.save("a");
  expect(store.flush).toHaveBeenCalled();
  expect(p.changed("a")).toBe(false);
  store.edit(9);
  await p.discard("a");
  expect(store.revertProject).toHaveBeenCalledWith({ id: "a", name: "فيلا", lines: [{ id: "l1", qty: 5 }] });
  expect(p.name("a")).toBe("فيلا");
  expect(p.name("gone")).toBeNull();
});

it("a save the native side refuses leaves the project changed", async () => {
  const store = fakeStore();
  (store.flush as ReturnType<typeof vi.fn>).mockRejectedValueOnce("تعذّرت الكتابة: disk full");
  const p = companyProjects(store, () => "price");
  p.opened("a");
  store.edit(2);
  await expect(p.save("a")).rejects.toBe("تعذّرت الكتابة: disk full");
  expect(p.changed("a")).toBe(true);
});
