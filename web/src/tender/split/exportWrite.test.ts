import { describe, expect, it } from "vitest";
import { BATCH_BYTES, retryRest, writeExport, writeFailureText, type Writer } from "./exportWrite";

// Writes each body's files in order as the native side does, stopping at the first failure with the
// files written before it in `details.written`.
function fakeWriter(lockAt: number | null) {
  const files = new Map<string, Uint8Array>();
  const bodies: string[][] = [];
  let locked = lockAt;
  const w: Writer & { unlock(): void } = {
    pickOutput: async () => ({ id: "out1" }),
    begin: async (outId, name) => ({ id: "e1", name, path: `/x/${outId}/${name}` }),
    writeFiles: async (id, batch) => {
      bodies.push(batch.map((f) => f.rel));
      await Promise.resolve();
      const written: string[] = [];
      for (const { rel, bytes } of batch) {
        if (id !== "e1") throw { code: "bad_path", details: { written } };
        if (locked !== null && files.size >= locked) throw { code: "locked", message: "مقفل", details: { written } };
        if (files.has(rel)) throw { code: "exists", details: { written } };
        files.set(rel, bytes);
        written.push(rel);
      }
      return { written };
    },
    unlock: () => { locked = null; },
  };
  return { w, files, bodies };
}

const bytes = (n: number) => new Uint8Array([n, n, n]);

describe("writing an export", () => {
  it("writes every file in NFC, skipping a file without bytes", async () => {
    const { w, files } = fakeWriter(null);
    const decomposed = "مقاول/آ.xlsx".normalize("NFD");
    const r = await writeExport(w, "مناقصة", [{ rel: decomposed, bytes: bytes(1) }, { rel: "b/empty.xlsx", bytes: null }]);
    expect(r?.written).toEqual([decomposed]);
    expect(r?.skipped).toEqual(["b/empty.xlsx"]);
    expect([...files.keys()]).toEqual(["مقاول/آ.xlsx".normalize("NFC")]);
  });

  it("completes an export whose folder became locked midway, writing only the remaining files", async () => {
    const { w, files } = fakeWriter(2);
    const list = [1, 2, 3, 4].map((n) => ({ rel: `p/${n}.xlsx`, bytes: bytes(n) }));
    const first = (await writeExport(w, "م", list))!;
    expect(first.written).toEqual(["p/1.xlsx", "p/2.xlsx"]);
    expect(first.left.map((f) => f.rel)).toEqual(["p/3.xlsx", "p/4.xlsx"]);
    expect(writeFailureText(first.error, "p/3.xlsx")).toContain("مقفل");
    w.unlock();
    const done = await retryRest(w, first);
    expect(done.error).toBeUndefined();
    expect(done.written).toEqual(list.map((f) => f.rel));
    expect(files.size).toBe(4);
  });

  it("sends several files to a body, a large file alone, and keeps what a body in flight wrote past a failure", async () => {
    const { w, files, bodies } = fakeWriter(null);
    const big = new Uint8Array(BATCH_BYTES);
    const list = [
      { rel: "a/1.xlsx", bytes: bytes(1) }, { rel: "a/2.xlsx", bytes: bytes(2) }, { rel: "a/big.dwg", bytes: big },
      { rel: "a/3.xlsx", bytes: bytes(3) }, { rel: "a/over.dwg", bytes: { length: 50 * 1024 * 1024 + 1 } as unknown as Uint8Array },
      { rel: "a/4.xlsx", bytes: bytes(4) },
    ];
    const r = (await writeExport(w, "م", list))!;
    expect(bodies).toEqual([["a/1.xlsx", "a/2.xlsx"], ["a/big.dwg"], ["a/3.xlsx"]]);
    expect(r.written).toEqual(["a/1.xlsx", "a/2.xlsx", "a/big.dwg", "a/3.xlsx"]);
    expect(r.error).toMatchObject({ code: "too_large" });
    expect(r.left.map((f) => f.rel)).toEqual(["a/over.dwg", "a/4.xlsx"]);
    expect(files.size).toBe(4);

    // The first body fails on its second file while the other bodies, already sent, are written whole; no
    // body is sent after the failure.
    const second = fakeWriter(null);
    const many = Array.from({ length: 8 }, (_, n) => ({ rel: `b/${n}.pdf`, bytes: new Uint8Array(BATCH_BYTES / 2) }));
    second.files.set("b/1.pdf", bytes(0));
    const r2 = (await writeExport(second.w, "م", many))!;
    expect(second.bodies).toEqual([["b/0.pdf", "b/1.pdf"], ["b/2.pdf", "b/3.pdf"], ["b/4.pdf", "b/5.pdf"]]);
    expect(r2.error).toMatchObject({ code: "exists" });
    expect(r2.written).toEqual(["b/0.pdf", "b/2.pdf", "b/3.pdf", "b/4.pdf", "b/5.pdf"]);
    expect(r2.left.map((f) => f.rel)).toEqual(["b/1.pdf", "b/6.pdf", "b/7.pdf"]);
  });

  it("stops when the folder choice is cancelled, and names writer codes", async () => {
    const { w } = fakeWriter(null);
    expect(await writeExport({ ...w, pickOutput: async () => null }, "م", [])).toBeNull();
    expect(writeFailureText({ code: "exists" }, "a/ب.xlsx")).toBe("الملف «ب.xlsx» موجود، ولا يُكتب فوقه.");
    expect(writeFailureText({ code: "bad_path" }, "x")).toBe("مجلد التصدير غير معروف أو تغيّر. ابدأ التصدير من جديد.");
    expect(writeFailureText({ code: "odd", message: "نص النظام" }, "a/c.pdf")).toBe("c.pdf: نص النظام");
  });
});

describe("export in a plain browser", () => {
  it("packs the files into one ZIP under the export's name and refuses more than 400 MiB", async () => {
    const { zipExport } = await import("./exportWrite");
    const JSZip = (await import("jszip")).default;
    const z = await zipExport("مناقصة - RFQ - 2027-01-05", [{ rel: "01 البلاط/شركة.xlsx", bytes: bytes(7) }, { rel: "02/x.xlsx", bytes: null }]);
    expect([z.count, z.skipped]).toEqual([1, ["02/x.xlsx"]]);
    const back = await JSZip.loadAsync(await z.blob.arrayBuffer());
    expect(Object.keys(back.files).filter((k) => !back.files[k].dir)).toEqual(["مناقصة - RFQ - 2027-01-05/01 البلاط/شركة.xlsx"]);
    expect([...(await back.file("مناقصة - RFQ - 2027-01-05/01 البلاط/شركة.xlsx")!.async("uint8array"))]).toEqual([7, 7, 7]);
    const huge = { rel: "a.pdf", bytes: { length: 419_430_401 } as unknown as Uint8Array };
    await expect(zipExport("x", [huge])).rejects.toMatchObject({ code: "too_large", message: "الملفات أكبر من 400 ميغابايت، وهو أقصى ما يُنزّل في المتصفح." });
  });
});
