import { afterEach, beforeEach, describe, expect, it } from "vitest";
import type { CompanyDb } from "../data/model";
import { current, load, resetForTests } from "../data/store";
import { emptyCompany, line, memoryBackend, project } from "../data/testing";
import { takeoffKey } from "../takeoff/keys";
import { drawingType, forgetPathsForTests, fromBase64, openProjectFile, readProjectFile, saveProjectFile, toBase64 } from "./projectFile";
import { fakeDesk, type FakeDesk } from "./testing";

const KA = "a".repeat(32);
const KB = "b".repeat(32);
const enc = (s: string) => new TextEncoder().encode(s);
const tk = (n: number, at: number) => JSON.stringify({ v: 1, meas: Array.from({ length: n }, (_, i) => ({ id: `m${i}` })), saved_at: at });

function company(): CompanyDb {
  return emptyCompany({
    parties: [{ id: "c1", kind: "client", name: "العميل" }],
    items: [
      { id: "i1", code: "A", division: "structural", category: "", name: "خرسانة", spec: "", unit: "م³", analysis: [{ resourceId: "r1", qty: 1 }] },
      { id: "i2", code: "B", division: "structural", category: "", name: "غير مستعمل", spec: "", unit: "م²" },
    ],
    resources: [{ id: "r1", name: "إسمنت" }, { id: "r2", name: "رمل" }],
    projects: [project("p1", [line("l1", { itemId: "i1" })], {
      clientId: "c1",
      drawings: [{ key: KA, path: "/plans/a.pdf", name: "a.pdf" }, { key: KB, path: "/plans/b.pdf", name: "مسقط ب.pdf" }],
    })],
  });
}

async function start(db: CompanyDb) {
  resetForTests();
  forgetPathsForTests();
  await load(memoryBackend(db));
}

function fileOf(desk: FakeDesk, path: string) {
  return JSON.parse(new TextDecoder().decode(desk.files.get(path)!));
}

describe("saving a project file", () => {
  let desk: FakeDesk;
  beforeEach(async () => {
    await start(company());
    desk = fakeDesk();
  });
  afterEach(() => resetForTests());

  it("holds both take-offs, the one drawing still on disk, and names the missing one", async () => {
    desk.takeoffs.docs.set(takeoffKey("p1", KA), tk(2, 10));
    desk.takeoffs.docs.set(takeoffKey("p1", KB), tk(3, 20));
    desk.projectList.add("/plans/a.pdf").add("/plans/b.pdf");
    desk.files.set("/plans/a.pdf", enc("%PDF-1.7 drawing a"));
    desk.saveAnswers.push("/out/مشروع p1.brs");

    expect(await saveProjectFile(desk.deps, "p1")).toBe("/out/مشروع p1.brs");
    const f = fileOf(desk, "/out/مشروع p1.brs");
    expect(f).toMatchObject({ format: "brisotane-project", version: 1, project: { id: "p1" }, client: { id: "c1" } });
    expect(f.items.map((i: { id: string }) => i.id)).toEqual(["i1"]);
    expect(f.resources.map((r: { id: string }) => r.id)).toEqual(["r1"]);
    expect(Object.keys(f.takeoffs).sort()).toEqual([KA, KB]);
    expect(Object.keys(f.pdfs)).toEqual([KA]);
    expect(new TextDecoder().decode(fromBase64(f.pdfs[KA])!)).toBe("%PDF-1.7 drawing a");
    expect(desk.saveDialogs).toEqual([{ name: "مشروع p1.brs", extensions: ["brs"] }]);
    expect(desk.messages).toHaveLength(1);
    expect(desk.messages[0]).toContain("مسقط ب.pdf");
    expect(desk.messages[0]).toContain("«مشروع p1.brs»");
    expect(desk.recentAdds).toContainEqual(["/out/مشروع p1.brs", "brs"]);
  });

  it("writes again to the remembered path, asks anew with saveAs, and a cancel ends quietly", async () => {
    desk.saveAnswers.push("/out/p.brs");
    await saveProjectFile(desk.deps, "p1");
    desk.messages.length = 0;
    expect(await saveProjectFile(desk.deps, "p1")).toBe("/out/p.brs");
    expect(desk.saveDialogs).toHaveLength(1);
    expect(desk.announced.at(-1)).toEqual({ name: "p.brs", path: "/out/p.brs" });
    expect(await saveProjectFile(desk.deps, "p1", true)).toBeNull();
    expect(desk.saveDialogs).toHaveLength(2);
    // Both drawings are missing here; a cancel tells nothing.
    expect(desk.messages).toHaveLength(1);
  });

  it("shows a refused write with its own message and remembers nothing", async () => {
    desk.deps.saveBytesAt = async () => {
      throw { code: "file", message: "تعذّر حفظ الملف: Permission denied", status: 0 };
    };
    expect(await saveProjectFile(desk.deps, "p1")).toBeNull();
    expect(desk.messages).toEqual(["تعذّر حفظ الملف: Permission denied"]);
    expect(desk.recentAdds).toEqual([]);
  });

  it("keeps base64 exact across slices", () => {
    const bytes = new Uint8Array(100_003).map((_, i) => (i * 7) & 255);
    expect(fromBase64(toBase64(bytes))).toEqual(bytes);
    expect(fromBase64("a$==")).toBeNull();
  });
});

describe("opening a project file", () => {
  let desk: FakeDesk;
  beforeEach(async () => {
    await start(company());
    desk = fakeDesk();
    desk.takeoffs.docs.set(takeoffKey("p1", KA), tk(2, 100));
    desk.projectList.add("/plans/a.pdf").add("/plans/b.pdf");
    desk.files.set("/plans/a.pdf", enc("%PDF-1.7 a"));
    desk.files.set("/plans/b.pdf", enc("%PDF-1.7 b"));
    desk.saveAnswers.push("/out/p1.brs");
    await saveProjectFile(desk.deps, "p1");
  });
  afterEach(() => resetForTests());

  it("twice with No gives two projects, each with its own take-off keys", async () => {
    const entry = { path: "/out/p1.brs", name: "p1.brs" };
    desk.answers.push(false);
    const first = await openProjectFile(desk.deps, entry);
    desk.answers.push(false);
    const second = await openProjectFile(desk.deps, entry);
    expect(first).not.toBe("p1");
    expect(second).not.toBe(first);
    expect(current().projects.map((p) => p.id)).toEqual(["p1", first, second]);
    expect(desk.questions[0]).toContain("«مشروع p1»");
    for (const id of [first!, second!]) {
      expect(desk.takeoffs.docs.get(takeoffKey(id, KA))).toBe(tk(2, 100));
      expect(current().projects.find((p) => p.id === id)!.createdAt).toBeTruthy();
    }
  });

  it("Yes replaces under the same id; an older take-off in the file does not replace a newer one", async () => {
    desk.takeoffs.docs.set(takeoffKey("p1", KA), tk(9, 500));
    desk.answers.push(true);
    expect(await openProjectFile(desk.deps, { path: "/out/p1.brs", name: "p1.brs" })).toBe("p1");
    expect(current().projects).toHaveLength(1);
    expect(desk.takeoffs.docs.get(takeoffKey("p1", KA))).toBe(tk(9, 500));
  });

  it("saving after opening asks where to save when the opened path may not be written", async () => {
    desk.files.set("/in/opened.brs", desk.files.get("/out/p1.brs")!);
    desk.answers.push(true);
    expect(await openProjectFile(desk.deps, { path: "/in/opened.brs", name: "opened.brs" })).toBe("p1");
    desk.deps.saveFile = async () => {
      throw { code: "bad_path", message: "هذا الملف لم يُختر من نافذة البرنامج.", status: 0 };
    };
    desk.saveAnswers.push("/out/again.brs");
    const dialogs = desk.saveDialogs.length;
    expect(await saveProjectFile(desk.deps, "p1")).toBe("/out/again.brs");
    expect(desk.saveDialogs.length).toBe(dialogs + 1);
  });

  it("stores only take-off texts that are documents, and adds nothing when the store refuses one", async () => {
    const f = fileOf(desk, "/out/p1.brs");
    f.project.id = "p5";
    f.takeoffs = { [KA]: "not json", [KB]: tk(1, 5) };
    desk.files.set("/in/p5.brs", enc(JSON.stringify(f)));
    desk.takeoffs.failSave = { code: "too_large", message: "الحصر أكبر من المسموح حفظه.", status: 0 };
    expect(await openProjectFile(desk.deps, { path: "/in/p5.brs", name: "p5.brs" })).toBeNull();
    expect(desk.takeoffs.docs.has(takeoffKey("p5", KA))).toBe(false);
    expect(desk.messages.at(-1)).toBe("تعذّر حفظ حصر أحد مخططات المشروع: الحصر أكبر من المسموح حفظه.\nلم يُضف شيء من الملف إلى بياناتك، وبقي كل شيء كما كان.");
    expect(current().projects.some((p) => p.id === "p5")).toBe(false);

    desk.takeoffs.failSave = undefined;
    expect(await openProjectFile(desk.deps, { path: "/in/p5.brs", name: "p5.brs" })).toBe("p5");
    expect(desk.takeoffs.docs.has(takeoffKey("p5", KA))).toBe(false);
    expect(desk.takeoffs.docs.get(takeoffKey("p5", KB))).toBe(tk(1, 5));
  });

  it("a merge that fails midway puts back the take-offs it wrote and adds no client, item or project", async () => {
    const f = fileOf(desk, "/out/p1.brs");
    f.project.id = "p6";
    f.client = { id: "c-new", name: "عميل جديد" } as typeof f.client;
    f.items = [{ id: "i-new", code: "N1", name: "بند جديد" }] as typeof f.items;
    f.takeoffs = { [KA]: tk(3, 7) };
    f.project.drawings = [{ key: KB, path: "/gone/b.pdf", name: "b.pdf" }];
    f.pdfs = { [KB]: btoa("%PDF-1.4 drawing") };
    desk.files.set("/in/p6.brs", enc(JSON.stringify(f)));
    desk.answers.push(true); // save the drawing that travelled in the file
    desk.deps.saveBytesAt = async () => {
      throw { code: "file", message: "تعذّر حفظ الملف: No space left on device", status: 0 };
    };
    const before = JSON.stringify(current());
    expect(await openProjectFile(desk.deps, { path: "/in/p6.brs", name: "p6.brs" })).toBeNull();
    expect(desk.messages.at(-1)).toBe("تعذّر حفظ المخطط «b.pdf» في المكان المختار: تعذّر حفظ الملف: No space left on device\nلم يُضف شيء من الملف إلى بياناتك، وبقي كل شيء كما كان.");
    expect(JSON.stringify(current())).toBe(before);
    expect(desk.takeoffs.docs.has(takeoffKey("p6", KA))).toBe(false);
  });

  it("adds the client, items and resources only where missing, never overwriting", async () => {
    const f = fileOf(desk, "/out/p1.brs");
    f.project.id = "p9";
    f.items = [{ ...f.items[0], name: "اسم آخر" }, { id: "i9", code: "N", name: "جديد" }];
    f.resources.push({ id: "r9", name: "حصى" });
    f.client = { id: "c9", kind: "client", name: "عميل جديد" };
    desk.files.set("/in/p9.brs", enc(JSON.stringify(f)));
    expect(await openProjectFile(desk.deps, { path: "/in/p9.brs", name: "p9.brs" })).toBe("p9");
    const db = current();
    expect(db.items.find((i) => i.id === "i1")!.name).toBe("خرسانة");
    expect(db.items.map((i) => i.id)).toEqual(["i1", "i2", "i9"]);
    expect(db.resources!.map((r) => r.id)).toEqual(["r1", "r2", "r9"]);
    expect(db.parties.map((p) => p.id)).toEqual(["c1", "c9"]);
  });

  it("offers a drawing that is not on this computer and points the project at where it was saved", async () => {
    const f = fileOf(desk, "/out/p1.brs");
    f.project.id = "p2";
    f.project.drawings.push({ key: "c".repeat(32), path: "/else/c", name: "مقطع" });
    f.pdfs["c".repeat(32)] = toBase64(enc("AC1027 dwg bytes"));
    desk.projectList.delete("/plans/b.pdf");
    desk.files.set("/in/p2.brs", enc(JSON.stringify(f)));
    desk.answers.push(false, true); // later for b.pdf, save for the drawing without type
    desk.saveAnswers.push("/plans/مقطع.dwg");
    expect(await openProjectFile(desk.deps, { path: "/in/p2.brs", name: "p2.brs" })).toBe("p2");
    expect(desk.saveDialogs.at(-1)).toEqual({ name: "مقطع.dwg", extensions: ["dwg"] });
    const drawings = current().projects.find((p) => p.id === "p2")!.drawings!;
    expect(drawings.map((d) => d.path)).toEqual(["/plans/a.pdf", "/plans/b.pdf", "/plans/مقطع.dwg"]);
    expect(desk.messages.at(-1)).toBe("المخطط «مسقط ب.pdf» غير موجود على هذا الجهاز: أضفه من «مخططات المشروع» فيرجع حصره كما هو.");
  });

  it.each([
    ["version 2 as newer", { format: "brisotane-project", version: 2, project: { id: "x", lines: [] } }, "brs_newer"],
    ["version \"1\" as malformed", { format: "brisotane-project", version: "1", project: { id: "x", lines: [] } }, "brs_bad"],
    ["a project without lines", { format: "brisotane-project", version: 1, project: { id: "x" } }, "brs_bad"],
    ["another format", { format: "other", version: 1, project: { id: "x", lines: [] } }, "brs_bad"],
  ])("refuses %s before merging anything", async (_, doc, code) => {
    expect(() => readProjectFile(enc(JSON.stringify(doc)))).toThrow(expect.objectContaining({ code }) as never);
    desk.files.set("/in/bad.brs", enc(JSON.stringify(doc)));
    const before = current();
    expect(await openProjectFile(desk.deps, { path: "/in/bad.brs", name: "bad.brs" })).toBeNull();
    expect(current()).toBe(before);
    expect(desk.messages.at(-1)).toMatch(/\n• /);
  });

  it("refuses bytes that are not UTF-8 JSON with the project-file message", () => {
    for (const bytes of [enc("{nope"), new Uint8Array([0xff, 0xfe, 0x7b])]) {
      expect(() => readProjectFile(bytes)).toThrow(expect.objectContaining({
        code: "brs_bad", message: "تعذّرت قراءة الملف. تأكد أنه ملف مشروع من البرنامج (.brs).",
      }) as never);
    }
  });

  it("keeps outside keys as plain entries and drops broken drawings and lines", () => {
    const f = readProjectFile(enc(JSON.stringify({
      format: "brisotane-project", version: 1,
      project: { id: "x", name: "س", lines: [{ id: "l" }, 3, { no: "id" }], drawings: [{ key: "../../etc", name: "z" }, { key: KA }] },
      takeoffs: { ["__proto__"]: "{}", [KA]: 5 }, pdfs: [],
    })));
    expect(f.project.lines).toEqual([{ id: "l", rates: { materials: 0, labor: 0, equipment: 0, subcontract: 0 } }]);
    expect(f.project.drawings).toEqual([{ key: KA, path: "", name: KA }]);
    expect(Object.keys(f.takeoffs)).toEqual(["__proto__"]);
    expect(({} as Record<string, unknown>).constructor).toBe(Object);
  });

  it("types a drawing by its name, else by its first bytes", () => {
    expect(drawingType("Plan.PDF", enc("x"))).toBe("pdf");
    expect(drawingType("plan", enc("%PDF-1.4"))).toBe("pdf");
    expect(drawingType("plan", enc("AC1032"))).toBe("dwg");
    expect(drawingType("plan", enc("0\nSECTION"))).toBe("dxf");
  });
});
