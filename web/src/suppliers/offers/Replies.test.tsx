// @vitest-environment jsdom
// The replies step on the split screen's tender: picks made in quick succession all stay, a file that
// is not read says why, and packages are named, not shown by their ids.
import { act, cleanup, fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { load, resetForTests } from "../../data/store";
import { emptyCompany, memoryBackend, project } from "../../data/testing";
import type { TenderDoc } from "../../tender/store";
import { sampleTender } from "../rfq/fixture";
import { Replies } from "./Replies";

const reads: string[] = [];
vi.mock("../../shell/api", async (orig) => {
  const real = await orig<typeof import("../../shell/api")>();
  return { ...real, api: { ...real.api, readBytes: async (f: { name: string }) => (reads.push(f.name), new TextEncoder().encode(FILES[f.name] ?? "not a workbook")) } };
});

const asked = { answer: false, texts: [] as string[] };
vi.mock("../../shell/dialogs", async (orig) => {
  const real = await orig<typeof import("../../shell/dialogs")>();
  return { ...real, ask: async (text: string) => (asked.texts.push(text), asked.answer) };
});

const FILES: Record<string, string> = {
  "note.txt": "x",
  "reply.csv": [
    "إلى,مؤسسة الأساس",
    "الحرفة,الخرسانة",
    "م,الرمز,البند,الوحدة,الكمية,سعر الوحدة,الإجمالي,ملاحظات,المرجع",
    "1,3.1,خرسانة مسلحة للقواعد,م³,10,100,,,J-00001",
    "2,9.1,بلاط بورسلين 60x60,م²,300,50,,,J-00003",
  ].join("\n"),
};

const offer = (rate: number, qty: number) => ({ rate, qty, part: "all", at: "2026-12-01", file: "reply.xlsx", row: "J-00001", pkg: "t:conc" });

beforeEach(async () => {
  resetForTests();
  await load(memoryBackend(emptyCompany({
    projects: [project("p1", [])],
    parties: [{ id: "c1", kind: "contractor", name: "مؤسسة الأساس" }, { id: "c2", kind: "contractor", name: "شركة القمة" }],
  })));
});
afterEach(() => { cleanup(); resetForTests(); });

function shared(start: TenderDoc) {
  let doc = start;
  const saved: TenderDoc[] = [];
  // The screen's save is answered later, as a real queue's is.
  const save = vi.fn(async (next: TenderDoc) => {
    await new Promise((r) => setTimeout(r, 5));
    doc = next;
    saved.push(next);
  });
  return { get doc() { return doc; }, save, saved };
}

describe("the replies step", () => {
  it("keeps both picks of two quick clicks", async () => {
    const t = shared(sampleTender({ offers: { c1: { "r1@t:conc": offer(100, 10), "r2@t:conc": offer(200, 12.5) }, c2: { "r1@t:conc": offer(95, 10), "r2@t:conc": offer(210, 12.5) } } as never }));
    const view = render(<Replies projectId="p1" files={null} shared={{ doc: t.doc, save: t.save }} />);
    const table = await screen.findByTestId("offer-compare", {}, { timeout: 10_000 });
    const [r1, r2] = within(table).getAllByTestId("compare-row");
    fireEvent.click(within(r1).getAllByRole("radio")[0]);
    fireEvent.click(within(r2).getAllByRole("radio")[1]);
    await waitFor(() => expect(t.save).toHaveBeenCalledTimes(2));
    await waitFor(() => expect(t.saved).toHaveLength(2));
    expect(t.doc.picks).toEqual({ r1: { all: { party: "c1", pkg: "t:conc" } }, r2: { all: { party: "c2", pkg: "t:conc" } } });
    view.unmount();
  });

  it("names the trades of a reply by their names, not their ids", async () => {
    const t = shared(sampleTender());
    render(<Replies projectId="p1" files={[{ path: "/x/reply.csv", name: "reply.csv" }]} shared={{ doc: t.doc, save: t.save }} />);
    const report = await screen.findByTestId("reply-report", {}, { timeout: 10_000 });
    expect(report.textContent).toMatch(/الحرفة: الخرسانة/);
    expect(report.textContent).toMatch(/J-00003 \(البلاط/);
    expect(report.textContent).not.toMatch(/\(tile\)|: conc|t:conc/);
  });

  it("reads the handed files once: shown again with the same list (its tab reopened, back) it reads nothing", async () => {
    const t = shared(sampleTender());
    const files = [{ path: "/x/reply.csv", name: "reply.csv" }];
    reads.length = 0;
    const first = render(<Replies projectId="p1" files={files} shared={{ doc: t.doc, save: t.save }} />);
    await screen.findByTestId("reply-report", {}, { timeout: 10_000 });
    first.unmount();
    // The shared tender is there from the first render, so the reading would have started with it.
    await act(async () => { render(<Replies projectId="p1" files={files} shared={{ doc: t.doc, save: t.save }} />); });
    expect(screen.getByTestId("tender-replies")).toBeTruthy();
    expect(screen.queryByTestId("reply-report")).toBeNull();
    expect(reads).toEqual(["reply.csv"]);
  });

  it("names each file that is not a reply with the reason", async () => {
    const t = shared(sampleTender());
    render(<Replies projectId="p1" files={[{ path: "/x/note.txt", name: "note.txt" }, { path: "/x/bad.xlsx", name: "bad.xlsx" }]} shared={{ doc: t.doc, save: t.save }} />);
    const notice = await screen.findByTestId("replies-notice", {}, { timeout: 10_000 });
    expect(notice.textContent).toContain("note.txt: ملف الرد يُقرأ من Excel أو CSV فقط");
    expect(notice.textContent).toMatch(/bad\.xlsx: .+/);
  });
});

describe("closing with replies not saved", () => {
  it("asks before the window closes, and stays open when the user says so", async () => {
    const { createCloseFlow } = await import("../../shell/closeFlow");
    const t = shared(sampleTender());
    render(<Replies projectId="p1" files={[{ path: "/x/reply.csv", name: "reply.csv" }]} shared={{ doc: t.doc, save: t.save }} />);
    await screen.findByTestId("reply-report", {}, { timeout: 10_000 });
    const flow = createCloseFlow({
      projects: { subscribe: () => () => undefined, revision: () => 0, name: () => null, changed: () => false, opened: () => undefined, save: async () => undefined, discard: async () => undefined, flush: async () => undefined, defaultView: () => "" },
      openTabs: () => [], askExit: async () => "cancel", showError: async () => undefined, wait: async () => undefined, dispatch: () => undefined,
    });
    asked.texts = [];
    asked.answer = false;
    await expect(flow.mayClose()).resolves.toBe(false);
    expect(asked.texts).toEqual([expect.stringContaining("لم تحفظ")]);
    asked.answer = true;
    await expect(flow.mayClose()).resolves.toBe(true);
  });
});
