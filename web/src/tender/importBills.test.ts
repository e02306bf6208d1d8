import { describe, expect, it, vi } from "vitest";
import { commitImport, prepareImport } from "./importBills";
import { loadTender } from "./store";

const CSV = [
  "م,الوصف,الوحدة,الكمية,السعر",
  "03 00 00,الخرسانة,,,",
  "03 30 00,خرسانة مسلحة للأساسات,م3,120,",
  "03 20 00,حديد تسليح,طن,14,",
  "26 00 00,الأعمال الكهربائية,,,",
  "26 24 16,لوحة توزيع رئيسية,عدد,2,",
].join("\n");

function deps(files: Record<string, string>) {
  const data = new Map<string, string>();
  return {
    data,
    readBytes: vi.fn(async (f: { name: string }) => {
      if (!(f.name in files)) throw { code: "gone", message: "الملف غير موجود" };
      return new TextEncoder().encode(files[f.name]);
    }),
    store: {
      load: vi.fn(async (k: string) => data.get(k) ?? null),
      save: vi.fn(async (k: string, json: string) => (data.set(k, json), null)),
    },
    now: () => new Date("2026-05-01T10:00:00Z"),
  };
}

describe("importing bill files", () => {
  it("reads a CSV bill, saves nothing until committed, and keeps references on a second read", async () => {
    const d = deps({ "boq.csv": CSV, "notes.docx": "x" });
    const prepared = await prepareImport(d, "proj-1", [{ name: "boq.csv" }, { name: "notes.docx" }, { name: "lost.csv" }]);
    expect(prepared.failed.map((f) => f.name)).toEqual(["notes.docx", "lost.csv"]);
    expect(prepared.result.added).toBe(3);
    expect(prepared.doc.rows.map((r) => r.ref)).toEqual(["J-00001", "J-00002", "J-00003"]);
    expect(["csi", "other"]).toContain(prepared.detected);
    expect(d.store.save).not.toHaveBeenCalled();
    await commitImport(d, "proj-1", prepared.doc, "csi");
    const saved = await loadTender(d.store, "proj-1");
    expect(saved?.numbering).toBe("csi");
    expect(saved?.rows).toHaveLength(3);
    const again = await prepareImport(d, "proj-1", [{ name: "boq.csv" }]);
    expect([again.result.added, again.result.kept]).toEqual([0, 3]);
    expect(again.doc.numbering).toBe("csi");
  });
});
