import { afterEach, beforeEach, expect, it, vi } from "vitest";
import { current, flush, load, resetForTests } from "../data/store";
import { emptyCompany, memoryBackend, project } from "../data/testing";
import { afterCreate, nameFromFile } from "./flow";

beforeEach(() => resetForTests());
afterEach(() => resetForTests());

it.each([
  ["drawing", [{ path: "/a/x.xlsx", name: "x.xlsx" }, { path: "/a/مسقط_الدور__الأول.PDF", name: "مسقط_الدور__الأول.PDF" }],
    { page: "takeoff", projectId: "p", file: { path: "/a/مسقط_الدور__الأول.PDF", name: "مسقط_الدور__الأول.PDF" } }, "مسقط الدور الأول"],
  ["boq", [{ path: "/a/b.dwg", name: "b.dwg" }, { path: "/a/جدول.csv", name: "جدول.csv" }],
    { page: "import", projectId: "p", file: { path: "/a/جدول.csv", name: "جدول.csv" } }, "جدول"],
  ["drawing", [{ path: "/a/x.xlsx", name: "x.xlsx" }], { page: "project", id: "p" }, "مشروع جديد"],
] as const)("a %s start keeps only its kinds of file and opens at that step", async (start, files, route, name) => {
  await load(memoryBackend(emptyCompany({ projects: [project("p", [], { name: "مشروع جديد" })] })));
  const go = vi.fn();
  await afterCreate(go, { project: current().projects[0]!, start, named: false }, async () => files.map((f) => ({ ...f })));
  expect(go).toHaveBeenCalledWith(route);
  expect(current().projects[0]!.name).toBe(name);
  await flush();
});

it("a typed name stays when a file is chosen; the file name loses its extension and underscores", async () => {
  await load(memoryBackend(emptyCompany({ projects: [project("p", [], { name: "برج" })] })));
  await afterCreate(vi.fn(), { project: current().projects[0]!, start: "drawing", named: true }, async () => [{ path: "/a.pdf", name: "a.pdf" }]);
  expect(current().projects[0]!.name).toBe("برج");
  expect(nameFromFile("فيلا_الملقا.v2.dxf")).toBe("فيلا الملقا.v2");
  await flush();
});
