import { describe, expect, it, vi } from "vitest";
import { createCloseFlow, flushBeforeClose, type CloseDeps, type ExitChoice } from "./closeFlow";
import type { ShellProjects } from "./projects";

function setup(changed: string[], choice: ExitChoice, over: Partial<ShellProjects> = {}) {
  const events: string[] = [];
  const projects: ShellProjects = {
    subscribe: () => () => undefined,
    revision: () => 0,
    name: (id) => ({ a: "فيلا الرياض", b: "مستودع جدة", c: "مكتب" } as Record<string, string>)[id] ?? null,
    changed: (id) => changed.includes(id),
    opened: () => undefined,
    save: vi.fn(async (id: string) => void events.push(`save ${id}`)),
    discard: vi.fn(async (id: string) => void events.push(`discard ${id}`)),
    flush: vi.fn(async () => void events.push("flush")),
    defaultView: () => "quantities",
    ...over,
  };
  const deps: CloseDeps = {
    projects,
    openTabs: () => ["a", "b", "c"],
    askExit: vi.fn(async (title: string, names: string[], several: boolean) => {
      events.push(`ask ${several ? "several" : "one"}: ${title} [${names.join(", ")}]`);
      return choice;
    }),
    showError: vi.fn(async (m: string) => void events.push(`error ${m}`)),
    wait: async (ms) => void events.push(`wait ${ms}`),
    dispatch: (e) => void events.push(`event ${e}`),
  };
  return { flow: createCloseFlow(deps), events, deps, projects };
}

describe("the close flow", () => {
  it("without changes closes after the pending save has been answered", async () => {
    const { flow, events } = setup([], "cancel");
    await expect(flow.mayClose()).resolves.toBe(true);
    expect(events).toEqual(["event brs-takeoff-flush", "wait 80", "flush"]);
  });

  it("two changed projects: the plural question with both names; cancel keeps the window open", async () => {
    const { flow, events, projects } = setup(["a", "b"], "cancel");
    await expect(flow.mayClose()).resolves.toBe(false);
    expect(events[2]).toBe("ask several: حفظ التغييرات قبل الخروج؟ [فيلا الرياض, مستودع جدة]");
    expect(projects.flush).not.toHaveBeenCalled();
  });

  it("one changed project names it; save and leave saves it, then flushes before closing", async () => {
    const { flow, events } = setup(["b"], "save");
    await expect(flow.mayClose()).resolves.toBe(true);
    expect(events.slice(2)).toEqual(["ask one: حفظ التغييرات في «مستودع جدة» قبل الخروج؟ [مستودع جدة]", "save b", "flush"]);
  });

  it("leave without saving discards the changed projects only", async () => {
    const { flow, events } = setup(["a", "c"], "discard");
    await expect(flow.mayClose()).resolves.toBe(true);
    expect(events.slice(3)).toEqual(["discard a", "discard c", "flush"]);
  });

  it("a failed save keeps the window open and shows why", async () => {
    const flush = vi.fn(async () => { throw "تعذّر حفظ الملف: No space left on device"; });
    const { flow, events } = setup([], "cancel", { flush });
    await expect(flow.mayClose()).resolves.toBe(false);
    expect(events.at(-1)).toContain("No space left on device");
  });

  it("waits for work saved outside the store, and stays open when that save fails", async () => {
    const { flow, events } = setup([], "cancel");
    let finish!: () => void;
    const slow = flushBeforeClose(() => new Promise<void>((r) => { finish = () => { events.push("tender saved"); r(); }; }));
    const closing = flow.mayClose();
    await vi.waitFor(() => expect(finish).toBeTypeOf("function"));
    expect(events).not.toContain("tender saved");
    finish();
    await expect(closing).resolves.toBe(true);
    expect(events.at(-1)).toBe("tender saved");
    slow();
    const failing = flushBeforeClose(async () => { throw { message: "القرص ممتلئ" }; });
    await expect(flow.mayClose()).resolves.toBe(false);
    expect(events.at(-1)).toContain("القرص ممتلئ");
    failing();
    // A flusher whose user chose to stay keeps the window open without an error.
    const staying = flushBeforeClose(async () => { throw { stay: true }; });
    const before = events.length;
    await expect(flow.mayClose()).resolves.toBe(false);
    expect(events.slice(before).some((e) => e.startsWith("error"))).toBe(false);
    staying();
    await expect(flow.mayClose()).resolves.toBe(true);
  });

  it("a second close while the question is shown answers false at once", async () => {
    let release!: (c: ExitChoice) => void;
    const { flow, deps } = setup(["a"], "save");
    deps.askExit = () => new Promise((r) => { release = r; });
    const first = flow.mayClose();
    await new Promise((r) => setTimeout(r, 0));
    await expect(flow.guard()).resolves.toBe(false);
    release("save");
    await expect(first).resolves.toBe(true);
  });
});
