import { describe, expect, it } from "vitest";
import { buildResult, parseBoqRead, parseTakeoffStatus } from "./analysisResults";
import { createApi } from "./methods";
import { channelOf } from "./transport";
import { fakeBridge } from "./testing/fakeBridge";
import { analysisModelResults } from "./analysisResults";

const item = (description: string, qty: number | null, extra: Record<string, unknown> = {}) => ({ proposed: { description, unit: "م²", qty, ...extra } });

describe("the analysis result", () => {
  it("two manifests are merged with a vote; one keeps its partial record; a bare answer is one manifest", () => {
    const merged = buildResult({ manifests: [
      { provider: "anthropic", items: [item("دهان حوائط", 104)] },
      { provider: "openai", items: [item("دهان حوائط", 100), item("بلاط أرضيات", 30)] },
    ] });
    expect(merged.provider).toBe("openai + anthropic");
    expect(merged.vote).toMatchObject({ agreed: 1, single: 1 });
    expect(buildResult({ manifests: [{ items: [], partial: { missing: ["stage 2", 3] } }] }).partial).toEqual({ missing: ["stage 2", "3"] });
    expect(buildResult({ manifests: [{ items: [], partial: { missing: "x" } }] }).partial).toEqual({ missing: [] });
    expect(buildResult({ manifest: { items: [item("حفر", 5)] } }).items[0]!.proposed.qty).toBe(5);
  });

  it("through `analyze`, a start answer with two readings comes back merged without any job read", async () => {
    const fake = fakeBridge(() => ({ reused: true, manifests: [{ provider: "openai", items: [item("دهان", 10)] }, { provider: "x", items: [item("دهان", 10)] }] }));
    const api = createApi(channelOf(fake.bridge), { mock: false, results: analysisModelResults });
    const r = (await api.analyze("dxf", { description: "x" })) as ReturnType<typeof buildResult>;
    expect(r.items).toHaveLength(1);
    expect(r.items[0]!.basis.confirmed).toBe(true);
    expect(r.reused).toBe(true);
    expect(fake.sent.map((s) => s.cmd)).toEqual(["analyze_json"]);
  });

  it("a flat start answer of the service gives its job id", async () => {
    const api = createApi(channelOf(fakeBridge(() => ({ job_id: "job-takeoff-1", status: "queued" })).bridge), { mock: false });
    expect(await api.takeoffStart({ pdf_file: { data: "JVBERi0" } })).toBe("job-takeoff-1");
  });
});

describe("the BOQ reading job", () => {
  it("keeps a row with a code but no description, drops one with neither, and reads every field", () => {
    const r = parseBoqRead({
      job: { status: "weird", progress: 0.5, message: "  يقرأ  ", file: { pages: 12 }, done_pages: 4 },
      rows: [
        { page: 2, kind: "heading", section: " أعمال ", code: " 1.1 ", description: " حفر ", unit: " م³ ", qty: 10, rate: "x", amount: Infinity,
          cols: { " ملاحظة ": " نص ", "": "بلا اسم", "رقم": 7, "فارغ": "  " } },
        { code: "A-2" },
        { description: "   ", code: "" },
        { description: "ردم", kind: "other" },
      ],
      warnings: [{ page: 3, code: " unreadable ", message: " صفحة ممسوحة " }, "junk"],
    });
    expect(r).toMatchObject({ status: "running", progress: 0.5, message: "يقرأ", pages: 12, donePages: 4, error: null });
    expect(r.rows).toHaveLength(3);
    expect(r.rows[0]).toEqual({ page: 2, kind: "heading", section: "أعمال", code: "1.1", description: "حفر", unit: "م³", qty: 10, rate: null, amount: null, cols: { "ملاحظة": "نص", "رقم": "7" } });
    expect(r.rows[1]).toMatchObject({ code: "A-2", description: "", page: 0, kind: "item" });
    expect(r.rows[1]!.cols).toBeUndefined();
    expect(r.rows[2]!.kind).toBe("item");
    expect(r.warnings).toEqual([{ page: 3, code: "unreadable", message: "صفحة ممسوحة" }]);
  });

  it("the job's own page count wins over its file's; nothing at all reads as a running job of 0 pages", () => {
    expect(parseBoqRead({ job: { status: "done", pages: 9, file: { pages: 12 } } })).toMatchObject({ status: "done", pages: 9 });
    expect(parseBoqRead(null)).toEqual({ status: "running", progress: 0, pages: 0, donePages: 0, error: null, rows: [], warnings: [] });
  });
});

describe("the take-off job status", () => {
  it("reads stages with their defaults and counts, and falls back from an empty manifests list to the manifest", () => {
    const s = parseTakeoffStatus({
      job: { id: "t1", status: "done", progress: "half", message: 5, stages: [
        { n: 4, label: "الدور الأرضي", pages: [1, "2", 3], status: "done", items: 7 },
        { status: "failed", error: { code: "busy" } },
        { status: "cancelled" },
        { status: "mystery" },
      ] },
      manifests: [],
      manifest: { items: [
        { proposed: { description: "وحدة مطبخ", unit: "عدد", qty: 1, code: "K1", providers: ["openai", "anthropic"] }, basis: { confirmed: true } },
        { proposed: { description: "مقبض", unit: "عدد", qty: 2, component: { parent_code: "k1" } } },
        { proposed: { description: "بلاط", qty: 30, providers: ["openai"] } },
        { proposed: { description: "دهان", qty: 30, providers: ["openai", "anthropic"], vote: "review" } },
        { proposed: { description: "جبس", qty: 30, providers: ["anthropic", "openai"] } },
      ] },
    });
    expect(s.job).toMatchObject({ id: "t1", status: "done", done_count: 1, failed_count: 2, error: null });
    expect(s.job.progress).toBeUndefined();
    expect(s.job.message).toBeUndefined();
    expect(s.job.stages.map((x) => [x.n, x.label, x.pages, x.status, x.items])).toEqual([
      [4, "الدور الأرضي", [1, 3], "done", 7], [2, "", [], "failed", undefined], [3, "", [], "cancelled", undefined], [4, "", [], "queued", undefined],
    ]);
    expect(s.manifest!.items.map((i) => i.proposed.description)).toEqual(["وحدة مطبخ", "بلاط", "دهان", "جبس"]);
    expect(s.manifest!.items[0]!.proposed.spec).toContain("يشمل للوحدة الواحدة: مقبض 2 عدد");
    expect(s.manifest!.vote).toEqual({ providers: ["openai", "anthropic"], agreed: 1, differed: 1, single: 1, close: 1 });
  });

  it("one provider gives no vote; no items array gives no manifest; the first of several manifests is read", () => {
    expect(parseTakeoffStatus({ job: { id: "a" }, manifests: [{ items: [{ proposed: { description: "x", providers: ["openai"] } }] }] }).manifest!.vote).toBeUndefined();
    expect(parseTakeoffStatus({ job: { id: "a", status: "running" }, manifest: { items: "no" } })).toMatchObject({ manifest: null, job: { status: "running" } });
    expect(parseTakeoffStatus({ job_id: "job-takeoff-3", status: "queued" }).job).toMatchObject({ id: "job-takeoff-3", status: "queued" });
  });
});
