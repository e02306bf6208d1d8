import { describe, expect, it } from "vitest";
import { ANALYZE_JOB_PATH, POLL_LIMIT_MS, percentOf, statusLine, type Clock } from "./analysis";
import { lastAnalyzeResponse } from "./diagnostics";
import { createApi } from "./methods";
import { channelOf } from "./transport";
import { fakeBridge, type Sent } from "./testing/fakeBridge";

// Time moves only when the polling loop waits.
function fakeClock(): Clock & { t: number } {
  const c = { t: 0, now: () => c.t, sleep: async (ms: number) => { c.t += ms; } };
  return c;
}

type Step = unknown | { fail: unknown };

// The start answer, then one scripted answer per job read.
function service(start: unknown, reads: Step[], forever?: Step) {
  const fake = fakeBridge((s: Sent) => {
    if (s.cmd === "analyze_json") return start;
    const next = reads.length ? reads.shift() : forever;
    if (next && typeof next === "object" && "fail" in next) throw (next as { fail: unknown }).fail;
    return next;
  });
  const clock = fakeClock();
  const api = createApi(channelOf(fake.bridge), { mock: false, clock });
  return { api, clock, sent: fake.sent };
}

const running = (progress?: number) => ({ job: { id: "j1", status: "running", progress, message: "يقرأ الصفحات" } });
const done = { job: { id: "j1", status: "done" }, manifests: [{ items: [] }] };
const offline = { fail: { code: "offline", message: "تعذّر الاتصال بالموقع.", status: 0 } };

describe("analyze", () => {
  it("returns at once when the start answer already holds the result", async () => {
    const start = { manifests: [{ items: [1] }] };
    const { api, sent } = service(start, []);
    expect(await api.analyze("boq", { rows: [] })).toEqual(start);
    expect(sent.map((s) => s.cmd)).toEqual(["analyze_json"]);
    expect(lastAnalyzeResponse()).toBe(start);
  });

  it("marks pdf requests as jobs and reduces editor rows to what the service reads", async () => {
    const { api, sent } = service({ manifest: {} }, []);
    await api.analyze("pdf", { pdf: "JVBER", rows: [{ id: "u1", description: "حفر", unit: "م³", qty: 12, spec: "s", rates: {} }] });
    expect(sent[0].args).toEqual({
      kind: "pdf",
      body: { pdf: "JVBER", async: true, rows: [{ description: "حفر", unit: "م³", quantity: 12, spec: "s" }] },
    });
  });

  it("rides out five failed reads in a row and finishes on the next good one", async () => {
    const { api, sent } = service({ job: { id: "j1" } }, [offline, offline, offline, offline, offline, done]);
    expect(await api.analyze("pdf", {})).toEqual(done);
    expect(sent.slice(1).every((s) => s.cmd === "api_get" && (s.args as { path: string }).path === `${ANALYZE_JOB_PATH}j1`)).toBe(true);
    expect(sent).toHaveLength(7);
    expect(lastAnalyzeResponse()).toBe(done);
  });

  it("ends with the sixth failure in a row; a good read in between resets the count", async () => {
    const sixth = { fail: { code: "offline", message: "السادس", status: 0 } };
    const { api, sent } = service({ job: { id: "j1" } },
      [offline, offline, offline, running(), offline, offline, offline, offline, offline, sixth]);
    await expect(api.analyze("pdf", {})).rejects.toEqual(sixth.fail);
    expect(sent).toHaveLength(11);
  });

  it("ends at once on an expired session", async () => {
    const expired = { fail: { code: "session_expired", message: "انتهت الجلسة", status: 401 } };
    const { api, sent } = service({ job: { id: "j1" } }, [expired, done]);
    await expect(api.analyze("pdf", {})).rejects.toEqual(expired.fail);
    expect(sent).toHaveLength(2);
  });

  it("times out after 16 minutes of a running job", async () => {
    const { api, clock } = service({ job: { id: "j1" } }, [], running(0.1));
    await expect(api.analyze("pdf", {})).rejects.toMatchObject({ code: "timeout" });
    expect(clock.t).toBeGreaterThanOrEqual(POLL_LIMIT_MS);
  });

  it("a failed job fails with its error, or with the generic failure", async () => {
    const err = { code: "bad_pdf", message: "الملف غير صالح" };
    const a = service({ job: { id: "j1" } }, [{ job: { id: "j1", status: "failed", error: err } }]);
    await expect(a.api.analyze("pdf", {})).rejects.toBe(err);
    const b = service({ job: { id: "j1" } }, [{ job: { id: "j1", status: "failed" } }]);
    await expect(b.api.analyze("pdf", {})).rejects.toMatchObject({ code: "analysis_failed" });
  });

  it("stops on the cancellation flag before the next read", async () => {
    const cancel = { cancelled: false };
    const { api, sent } = service({ job: { id: "j1" } }, [], running(0.5));
    const lines: string[] = [];
    const run = api.analyze("pdf", {}, (l) => { lines.push(l); if (lines.length === 3) cancel.cancelled = true; }, cancel);
    await expect(run).rejects.toMatchObject({ code: "cancelled" });
    expect(sent).toHaveLength(3); // start + two reads
  });

  it("a start answer without a job id fails with bad_response", async () => {
    for (const start of [{}, { job: {} }, { job: { id: "" } }, { job: { id: 7 } }]) {
      const { api } = service(start, []);
      await expect(api.analyze("pdf", {})).rejects.toMatchObject({ code: "bad_response" });
    }
  });

  it("marks a reused result", async () => {
    const { api } = service({ reused: true, manifest: { items: [] } }, []);
    expect(await api.analyze("boq", {})).toMatchObject({ reused: true });
  });
});

describe("status lines", () => {
  it.each([[0.42, 42], [42, 42], [1, 100], [0, null], [undefined, null], [-3, null]])("progress %j -> %j", (p, pct) => {
    expect(percentOf(p)).toBe(pct);
  });

  it("show the job message, the Arabic percent sign and the elapsed seconds", () => {
    expect(statusLine({ message: "يقرأ الصفحات", progress: 0.42 }, 7_900)).toBe("يقرأ الصفحات (42٪) · منذ 7 ث");
    expect(statusLine({ progress: 0 }, 2_500)).toBe("يحلّل الخادم الملف… · منذ 2 ث");
  });
});

describe("job starts", () => {
  it("takeoffStart and boqReadStart answer the job id and keep the answer", async () => {
    const answer = { job: { id: "job-9", status: "queued" } };
    const fake = fakeBridge(() => answer);
    const api = createApi(channelOf(fake.bridge), { mock: false });
    expect(await api.takeoffStart({ pdf_file: { data: "JVBERi0" } })).toBe("job-9");
    expect(await api.boqReadStart({ pdf_file: { data: "JVBERi0" } })).toBe("job-9");
    expect(fake.sent.map((s) => [s.cmd, (s.args as { action: string; id: string }).action, (s.args as { id: string }).id]))
      .toEqual([["takeoff_job", "start", ""], ["boq_read_job", "start", ""]]);
    expect(lastAnalyzeResponse()).toBe(answer);
    const empty = createApi(channelOf(fakeBridge(() => ({ job: null })).bridge), { mock: false });
    await expect(empty.takeoffStart({})).rejects.toMatchObject({ code: "bad_response" });
  });
});
