// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen, within } from "@testing-library/react";
import { afterEach, beforeEach, expect, it, vi } from "vitest";
import { current, flush, load, resetForTests } from "../data/store";
import { emptyCompany, line, memoryBackend, project } from "../data/testing";
import { pageFor, shellHooks } from "../shell/pages";
import "./register";

beforeEach(() => {
  resetForTests();
  localStorage.clear();
  vi.spyOn(window, "confirm").mockReturnValue(true);
  vi.spyOn(window, "alert").mockImplementation(() => undefined);
});
afterEach(() => {
  cleanup();
  resetForTests();
  vi.restoreAllMocks();
});

const company = () => emptyCompany({
  projects: ["أبراج", "برج", "جسر", "دار"].map((name, i) =>
    project(`p${i}`, [line(`l${i}a`), line(`l${i}b`)], { name, createdAt: `2026-01-0${i + 1}T00:00:00Z` })),
});

it("deleting three projects and pressing undo restores all three with their lines", async () => {
  await load(memoryBackend(company()));
  const Home = pageFor("dashboard")!;
  render(<Home route={{ page: "dashboard" }} go={vi.fn()} />);
  for (const name of ["أبراج", "برج", "جسر"]) fireEvent.click(screen.getByRole("checkbox", { name: `اختر «${name}»` }));
  const bar = screen.getByRole("toolbar");
  await act(async () => fireEvent.click(within(bar).getByRole("button", { name: "احذف" })));
  expect(window.confirm).toHaveBeenCalledWith("حذف 3 مشاريع؟");
  expect(current().projects.map((p) => p.name)).toEqual(["دار"]);
  fireEvent.click(screen.getByRole("button", { name: "تراجع" }));
  const back = current().projects;
  expect(back.map((p) => p.name).sort()).toEqual(["أبراج", "برج", "جسر", "دار"]);
  expect(back.find((p) => p.id === "p0")!.lines.map((l) => l.id)).toEqual(["l0a", "l0b"]);
  await flush();
});

it("a project made in the new-project dialog is saved, recorded as opened and opened on its page", async () => {
  await load(memoryBackend(company()));
  const go = vi.fn();
  const Overlay = shellHooks.overlay!;
  const Home = pageFor("dashboard")!;
  render(<><Home route={{ page: "dashboard" }} go={go} /><Overlay route={{ page: "dashboard" }} go={go} /></>);
  fireEvent.click(screen.getAllByRole("button", { name: "مشروع جديد" })[0]!);
  const dialog = screen.getByRole("dialog");
  fireEvent.click(within(dialog).getByRole("button", { name: "أنشئ المشروع" }));
  expect(within(dialog).getByRole("alert").textContent).toBe("اكتب اسم المشروع.");
  fireEvent.change(within(dialog).getByLabelText("اسم المشروع"), { target: { value: "  فيلا الملقا " } });
  fireEvent.change(within(dialog).getByLabelText("العميل"), { target: { value: "__new" } });
  fireEvent.change(within(dialog).getByLabelText("اسم العميل"), { target: { value: " أبو خالد " } });
  fireEvent.click(within(dialog).getByRole("button", { name: "أضف" }));
  fireEvent.click(within(dialog).getByRole("button", { name: "أنشئ المشروع" }));
  const made = current().projects.find((p) => p.name === "فيلا الملقا")!;
  const client = current().parties.find((p) => p.name === "أبو خالد")!;
  expect(made).toMatchObject({ status: "draft", builtUpArea: 0, overheadPct: null, clientId: client.id, lines: [] });
  expect(client).toMatchObject({ kind: "client", city: "الرياض" });
  await vi.waitFor(() => expect(go).toHaveBeenCalledWith({ page: "project", id: made.id }));
  expect(JSON.parse(localStorage.getItem("brs-recent-projects")!)[0].id).toBe(made.id);
  expect(screen.queryByRole("dialog")).toBeNull();
  await flush();
});

it("the welcome flow makes a project from a ready template, keeps the company's city and is done", async () => {
  await load(memoryBackend(emptyCompany()));
  const go = vi.fn();
  const Welcome = pageFor("welcome")!;
  render(<Welcome route={{ page: "welcome" }} go={go} />);
  fireEvent.click(screen.getByRole("radio", { name: /فيلا سكنية كاملة/ }));
  fireEvent.change(screen.getByLabelText("المدينة"), { target: { value: "جدة" } });
  fireEvent.blur(screen.getByLabelText("المدينة"));
  expect(current().settings.city).toBe("جدة");
  fireEvent.click(screen.getByRole("button", { name: "أنشئ المشروع" }));
  expect(screen.getByRole("alert").textContent).toBe("اكتب اسم المشروع.");
  expect(current().projects).toHaveLength(0);
  fireEvent.change(screen.getByLabelText("اسم المشروع"), { target: { value: "فيلا أبو خالد" } });
  fireEvent.click(screen.getByRole("button", { name: "أنشئ المشروع" }));
  const p = current().projects[0]!;
  expect(p).toMatchObject({ name: "فيلا أبو خالد", city: "جدة", status: "draft", builtUpArea: 0, profitPct: null });
  expect(p.lines).toHaveLength(44);
  expect(p.lines.every((l) => l.qtyPending === true && l.qty === 0)).toBe(true);
  expect(current().settings.welcomeDone).toBe(true);
  expect(go).toHaveBeenCalledWith({ page: "project", id: p.id });
  await flush();
});
