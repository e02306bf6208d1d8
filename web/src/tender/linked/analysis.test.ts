// @vitest-environment jsdom
import { beforeEach, describe, expect, it, vi } from "vitest";
import { analyseFolder, billFiles, Cancelled, CACHE_PREFIX, forgetForTests, freshness, questionText, recall, summaryLine, type Summary } from "./analysis";

const CSV = (extra: string[] = []) => ["م,الوصف,الوحدة,الكمية", "1,أعمال الخرسانة,,", "1.1,خرسانة مسلحة للقواعد,m3,40", "1.2,خرسانة مسلحة للأعمدة,m3,12", "1.3,خرسانة الأسقف,m3,80", ...extra].join("\n");
const enc = (s: string) => new TextEncoder().encode(s);
const file = (rel: string, mtime = 1) => ({ path: `/f/${rel}`, name: rel.split("/").pop()!, rel, size: 100, mtime });

beforeEach(() => { forgetForTests(); localStorage.clear(); });

function deps(contents: Record<string, string>) {
  const readBytes = vi.fn(async (f: { rel?: string }) => {
    const c = contents[f.rel!];
    if (c === undefined) throw { message: "مقفل" };
    return enc(c);
  });
  return { readBytes, cancelled: () => false, now: () => 1000 };
}

describe("analysis of the linked folder", () => {
  it("takes the newest version of a bill, builds its tender and reuses the cache for unchanged bytes", async () => {
    const files = [file("BOQ rev2.csv"), file("BOQ rev3.csv"), file("drawings/A-101.pdf"), file("prices.xlsx")];
    const contents = { "BOQ rev2.csv": CSV(), "BOQ rev3.csv": CSV(["1.4,خرسانة الدرج,m3,6"]) };
    const d = deps(contents);
    const first = await analyseFolder("F1", files, new Map(), d);
    expect("tender" in first).toBe(true);
    expect(first.summary).toMatchObject({ relation: "revisions", used: ["BOQ rev3.csv"], items: 4, files: 2, skipped: [{ key: "BOQ rev2.csv", reason: "older", newer: "BOQ rev3.csv" }] });
    expect(summaryLine(first.summary)).toBe("أُخذ أحدث نسخة من الجدول: «BOQ rev3.csv».");
    expect(recall("F1")?.cached.summary.csig).toBe(first.summary.csig);
    expect(JSON.parse(localStorage.getItem(CACHE_PREFIX + "F1")!).summary.used).toEqual(["BOQ rev3.csv"]);

    // The same bytes saved again (a new modification time): the cached analysis comes back with a fresh time.
    const again = await analyseFolder("F1", [file("BOQ rev2.csv", 5), file("BOQ rev3.csv", 5)], new Map(), { ...d, now: () => 2000 });
    expect(again).toMatchObject({ cachedOnly: true, summary: { used: ["BOQ rev3.csv"], at: 2000 } });
    // A learned map that changed means analysing again.
    const learned = await analyseFolder("F1", files, new Map([["خرسانة", "conc"]]), d);
    expect("tender" in learned).toBe(true);
  });

  it("uses bills of different buildings as parts, records a file that cannot be read, and stops when cancelled", async () => {
    const other = ["م,الوصف,الوحدة,الكمية", "1,أعمال الكهرباء,,", "1.1,تمديد كابلات,م.ط,300"].join("\n");
    const files = [file("A/BOQ building A.csv"), file("B/BOQ building B.csv"), file("C/BOQ building C.csv")];
    const r = await analyseFolder("F2", files, new Map(), deps({ "A/BOQ building A.csv": CSV(), "B/BOQ building B.csv": other }));
    expect(r.summary).toMatchObject({ relation: "parts", used: ["A/BOQ building A.csv", "B/BOQ building B.csv"], items: 4 });
    expect(r.summary.failed).toEqual([{ key: "C/BOQ building C.csv", name: "BOQ building C.csv", reason: "read", msg: "مقفل" }]);
    expect(summaryLine(r.summary)).toBe("جُمع جزءان من المناقصة.");
    expect(freshness(recall("F2")!.cached, "F2", files, r.summary.learnSig, null, 0)).toBe("verify");
    await expect(analyseFolder("F3", files, new Map(), { ...deps({}), cancelled: () => true })).rejects.toBeInstanceOf(Cancelled);
  });

  it("tells freshness from the folder signature, the learned map and the files' times", async () => {
    const files = [file("BOQ.csv")];
    const r = await analyseFolder("F4", files, new Map(), deps({ "BOQ.csv": CSV() }));
    const c = recall("F4")!.cached;
    expect(freshness(null, "F4", files, r.summary.learnSig, null, 0)).toBe("none");
    expect(freshness(c, "F4", [file("BOQ.csv", 9)], r.summary.learnSig, null, 0)).toBe("stale");
    expect(freshness(c, "F5", files, r.summary.learnSig, null, 0)).toBe("stale");
    expect(freshness(c, "F4", files, "other", null, 0)).toBe("verify");
    expect(freshness(c, "F4", files, r.summary.learnSig, null, 0)).toBe("fresh");
    const noTimes = [{ path: "/f/BOQ.csv", name: "BOQ.csv", rel: "BOQ.csv" }];
    const c2 = (await analyseFolder("F6", noTimes, new Map(), deps({ "BOQ.csv": CSV() }))).summary;
    const cached = recall("F6")!.cached;
    expect(freshness(cached, "F6", noTimes, c2.learnSig, 1000, 1000 + 60_000)).toBe("recent");
    expect(freshness(cached, "F6", noTimes, c2.learnSig, 1000, 1000 + 6 * 60_000)).toBe("verify");
  });

  it("lists bill files, adding files chosen by path once, and words its questions", () => {
    const got = billFiles([file("BOQ.xlsx"), file("notes.docx"), file("x - RFQ - 2026-01-01/BOQ.xlsx")], [{ path: "/f/BOQ.xlsx".toUpperCase(), name: "BOQ.xlsx" }, { path: "/g/boq extra.pdf", name: "boq extra.pdf" }]);
    expect(got.map((f) => f.path)).toEqual(["/f/BOQ.xlsx", "/g/boq extra.pdf"]);
    const s = { relation: "unsure", why: "unread-newer", items: 0 } as Summary;
    expect(questionText(s)).toBe("ملف يبدو أحدث لم يُقرأ، فلم نأخذ غيره وحده. ماذا نأخذ؟");
    expect(summaryLine(s)).toBeNull();
    expect(summaryLine({ ...s, relation: "parts", items: 0 })).toBe("لم نجد بنوداً في جداول الكميات بالمجلد.");
    expect(summaryLine({ ...s, relation: "mixed", items: 5, used: ["a", "b", "c"], usedFiles: [], byTime: true })).toBe("جُمعت 3 أجزاء، وأُخذ الأحدث من كل جدول له نسخ. (بتاريخ التعديل)");
  });
});
