// @vitest-environment jsdom
// The canvas interaction with a real take-off session: tool keys with the two-letter wait, clicks,
// Backspace, Enter, the command line, a locked item and undo.
import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { useState } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { PdfDoc } from "../../plans/pdf";
import type { View } from "../canvasRules";
import { TakeoffSession } from "../session";
import { memoryTakeoffs } from "../testing";
import type { Meas } from "../document";
import { selectionOf, setSelection } from "./selection";
import { itemAt, useMeasure, type Measure, type MeasureContext } from "./useMeasure";
import { activeElementOf } from "../catalogue/active";
import { elementById } from "../catalogue/catalogue";

afterEach(cleanup);

// No drawing lines: the page's vectors cannot be read from this stand-in, so nothing snaps.
const doc = { getPage: () => Promise.reject(new Error("no page")) } as unknown as PdfDoc;

function Harness({ session, notices, out, extra }: { session: TakeoffSession; notices: string[]; out: { m: Measure | null }; extra?: Partial<MeasureContext> }) {
  const [view, setView] = useState<View>({ zoom: 1, cx: 500, cy: 400 });
  const [, setTick] = useState(0);
  const m = useMeasure({
    session, doc, page: 1, sheet: { width: 1000, height: 800 }, view, rot: 0, viewSize: { w: 800, h: 600 }, scale: 100, setView,
    fitView: () => setView({ zoom: 1, cx: 500, cy: 400 }), rotateLeft: () => undefined, notify: (n) => { notices.push(n); setTick((t) => t + 1); },
    ...extra,
  });
  out.m = m;
  return <div>{m.toolbar}<span data-testid="zoom">{view.zoom.toFixed(2)}</span><span data-testid="tool">{m.tool}</span></div>;
}

describe("the canvas tools", () => {
  beforeEach(() => {
    vi.useFakeTimers();
    localStorage.clear();
  });
  afterEach(() => vi.useRealTimers());

  it("draws a polygon by keys and clicks, takes back a click, closes with Enter, refuses to delete a locked item and undoes", async () => {
    const session = await TakeoffSession.open({ key: null, store: memoryTakeoffs(), drawing: { pages: [1], layers: [], page: 1 } });
    const notices: string[] = [];
    const out: { m: Measure | null } = { m: null };
    render(<Harness session={session} notices={notices} out={out} />);
    const click = (x: number, y: number) => act(() => void out.m!.down([x, y], { button: 0, shiftKey: false }));
    const key = (k: string, opts: Record<string, unknown> = {}) => act(() => void fireEvent.keyDown(window, { key: k, ...opts }));

    // "P" begins two-letter commands, so the polygon tool comes only after the wait.
    key("p");
    expect(screen.getByTestId("tool").textContent).toBe("select");
    await act(async () => void vi.advanceTimersByTime(450));
    expect(screen.getByTestId("tool").textContent).toBe("poly");

    click(100, 100);
    click(300, 100);
    click(300, 300);
    click(900, 900);
    key("Backspace");
    click(100, 300);
    key("Enter");
    expect(session.state.meas).toHaveLength(1);
    const item = session.state.meas[0]!;
    expect(item).toMatchObject({ kind: "area", name: "مساحة 1", areas: [{ page: 1, poly: [[100, 100], [300, 100], [300, 300], [100, 300]] }] });

    // Two letters in time form a command: Z then I zooms in by 1.4.
    key("z");
    key("i");
    expect(screen.getByTestId("zoom").textContent).toBe("1.40");

    // The command line: "OF" opens it with "OF ", and an unknown text is reported.
    key("o");
    key("f");
    const line = screen.getByTestId("tk-command") as HTMLInputElement;
    expect(line.value).toBe("OF ");
    fireEvent.change(line, { target: { value: "qqq" } });
    fireEvent.keyDown(line, { key: "Enter" });
    expect(notices[notices.length - 1]).toBe("أمر غير معروف: qqq");

    // Ctrl+L locks the selected item, which Delete then refuses to remove.
    key("l", { ctrlKey: true });
    expect(session.state.meas[0]!.locked).toBe(true);
    key("Delete");
    expect(session.state.meas).toHaveLength(1);
    expect(notices[notices.length - 1]).toBe("البند مقفل فلا يُحذف. افتح قفله أولاً (Ctrl+L).");
    key("l", { ctrlKey: true, shiftKey: true });
    key("Delete");
    expect(session.state.meas).toHaveLength(0);

    key("z", { ctrlKey: true });
    expect(session.state.meas).toHaveLength(1);
    expect(session.state.meas[0]!.locked).not.toBe(true);
  });
});

describe("selecting on the sheet", () => {
  beforeEach(() => localStorage.clear());

  it("a click selects for the whole workspace, Tab walks the shapes under it, a dragged box selects what it covers", async () => {
    const session = await TakeoffSession.open({ key: null, store: memoryTakeoffs(), drawing: { pages: [1], layers: [], page: 1 } });
    session.change({ meas: [
      { id: "big", kind: "area", areas: [{ page: 1, poly: [[0, 0], [400, 0], [400, 400], [0, 400]] }] },
      { id: "small", kind: "area", areas: [{ page: 1, poly: [[100, 100], [200, 100], [200, 200], [100, 200]] }] },
      { id: "wall", kind: "length", lines: [{ page: 1, pts: [[0, 150], [400, 150]] }] },
      { id: "far", kind: "count", hits: [{ page: 1, cx: 700, cy: 600, box: [690, 590, 710, 610] }] },
    ] as Meas[] }, "m");
    const notices: string[] = [];
    const out: { m: Measure | null } = { m: null };
    render(<Harness session={session} notices={notices} out={out} />);
    const press = (p: [number, number], to: [number, number] = p, shiftKey = false) => act(() => {
      out.m!.down(p, { button: 0, shiftKey });
      out.m!.move(to);
      out.m!.up(to);
    });
    const key = (k: string, opts: Record<string, unknown> = {}) => act(() => void fireEvent.keyDown(window, { key: k, ...opts }));

    press([150, 151]);
    expect(selectionOf(session)).toEqual(["wall"]);
    key("Tab");
    expect(selectionOf(session)).toEqual(["small"]);
    key("Tab");
    expect(selectionOf(session)).toEqual(["big"]);
    key("Tab");
    expect(selectionOf(session)).toEqual(["wall"]);
    key("Tab", { shiftKey: true });
    expect(selectionOf(session)).toEqual(["big"]);
    // a click again within 4 pixels keeps the shape reached by Tab
    press([152, 152]);
    expect(selectionOf(session)).toEqual(["big"]);
    key("Tab");
    expect(selectionOf(session)).toEqual(["wall"]);

    // On nothing: the selection is cleared, and a drag draws a box.
    press([900, 700]);
    expect(selectionOf(session)).toEqual([]);
    // Left to right: only what lies wholly inside (the count position), not the big area it crosses.
    press([450, 450], [800, 700]);
    expect(selectionOf(session)).toEqual(["far"]);
    // With Shift a box adds to the selection.
    act(() => setSelection(session, ["wall"]));
    press([450, 450], [800, 700], true);
    expect(selectionOf(session)).toEqual(["wall", "far"]);
    // Right to left: what it touches.
    press([900, 700], [350, 350]);
    expect([...selectionOf(session)].sort()).toEqual(["big", "far"]);
    expect(notices[notices.length - 1]).toContain("2");
    expect(notices.some((n) => n.includes("3"))).toBe(true);

    // The selected area's corner dragged on the sheet, then its edge; one Ctrl+Z per drag.
    act(() => setSelection(session, ["small"]));
    const poly = () => (session.state.meas.find((x) => x.id === "small")!.areas as { poly: unknown }[])[0]!.poly;
    press([200, 200], [260, 230]);
    expect(poly()).toEqual([[100, 100], [200, 100], [260, 230], [100, 200]]);
    expect(selectionOf(session)).toEqual(["small"]);
    press([100, 150], [60, 150]);
    expect(poly()).toEqual([[100, 100], [200, 100], [260, 230], [60, 200]].map((q, i) => (i === 0 ? [60, 100] : q)));
    key("z", { ctrlKey: true });
    expect(poly()).toEqual([[100, 100], [200, 100], [260, 230], [100, 200]]);
    key("z", { ctrlKey: true });
    expect(poly()).toEqual([[100, 100], [200, 100], [200, 200], [100, 200]]);
    // A double click on an edge puts a point there; Delete takes it away again.
    act(() => out.m!.dbl([150, 100]));
    expect(poly()).toEqual([[100, 100], [150, 100], [200, 100], [200, 200], [100, 200]]);
    key("Delete");
    expect(poly()).toEqual([[100, 100], [200, 100], [200, 200], [100, 200]]);
    expect(session.state.meas.some((x) => x.id === "small")).toBe(true);
    // A press on the selection that does not move is a click: here it selects the wall line under it.
    press([150, 150]);
    expect(selectionOf(session)).toEqual(["wall"]);
  });
});

describe("measuring with a catalogue element", () => {
  it("counts into the element's item, not into a selected item of another element, and a new ready item starts its own", async () => {
    const session = await TakeoffSession.open({ key: null, store: memoryTakeoffs(), drawing: { pages: [1], layers: [], page: 1 } });
    session.change({ meas: [{ id: "lamp", kind: "count", name: "نقطة إنارة", hits: [] }] as Meas[] }, "m");
    const door = elementById("door")!;
    const out: { m: Measure | null } = { m: null };
    const view = (chosen: number) => <Harness session={session} notices={[]} out={out} extra={{ element: activeElementOf(door, door.items[chosen]), catalogue: { element: door, chosen: door.items[chosen] } }} />;
    const { rerender } = render(view(0));
    act(() => out.m!.setTool("count"));
    act(() => setSelection(session, ["lamp"]));
    const click = (x: number, y: number) => act(() => void out.m!.down([x, y], { button: 0, shiftKey: false }));
    click(100, 100);
    act(() => setSelection(session, ["lamp"]));
    click(300, 100);
    rerender(view(1));
    click(500, 100);
    const m = session.state.meas;
    expect(m.map((x) => [x.name, x.code, x.division, Array.isArray(x.hits) ? x.hits.length : 0])).toEqual([
      ["نقطة إنارة", undefined, undefined, 0],
      ["باب خشب داخلي 90×210 سم", "D1", "architectural", 2],
      ["باب خشب رئيسي 120×240 سم", "D2", "architectural", 1],
    ]);
  });
});

describe("the second billed quantity of an element", () => {
  it("goes to the items made once its parameter is typed, not before", async () => {
    const session = await TakeoffSession.open({ key: null, store: memoryTakeoffs(), drawing: { pages: [1], layers: [], page: 1 } });
    const light = elementById("light")!;
    const out: { m: Measure | null } = { m: null };
    const view = (second: number | null) => <Harness session={session} notices={[]} out={out} extra={{ element: activeElementOf(light), catalogue: { element: light, second } }} />;
    const { rerender } = render(view(null));
    act(() => out.m!.setTool("count"));
    act(() => void out.m!.down([100, 100], { button: 0, shiftKey: false }));
    act(() => setSelection(session, []));
    rerender(view(12));
    act(() => setSelection(session, []));
    // the first item moved to another floor, so the next click starts a new one
    act(() => session.change({ meas: session.state.meas.map((x) => ({ ...x, floor: "أول" })) }, "m"));
    act(() => void out.m!.down([300, 100], { button: 0, shiftKey: false }));
    expect(session.state.meas.map((x) => [x.bill2, x.pc])).toEqual([[undefined, undefined], ["length", { l: 12 }]]);
  });
});

describe("picking an item on the sheet", () => {
  const list: Meas[] = [
    { id: "big", kind: "area", areas: [{ page: 1, poly: [[0, 0], [100, 0], [100, 100], [0, 100]] }] },
    { id: "small", kind: "area", areas: [{ page: 1, poly: [[10, 10], [30, 10], [30, 30], [10, 30]] }] },
    { id: "wall", kind: "length", lines: [{ page: 1, pts: [[0, 50], [100, 50]] }] },
    { id: "locked", kind: "area", locked: true, areas: [{ page: 1, poly: [[60, 60], [70, 60], [70, 70], [60, 70]] }] },
    { id: "other", kind: "area", areas: [{ page: 2, poly: [[0, 0], [5, 0], [5, 5]] }] },
  ];
  it.each([
    [[20, 20], "small"], [[80, 20], "big"], [[50, 52], "wall"], [[65, 65], "big"], [[200, 200], null], [[2, 1], "big"],
  ] as const)("at %j: %s", (p, want) => {
    expect(itemAt(list, 1, [p[0], p[1]], 4)).toBe(want);
  });
});

describe("the exclusion box and rooms", () => {
  beforeEach(() => {
    vi.useFakeTimers();
    localStorage.clear();
  });
  afterEach(() => vi.useRealTimers());

  it("E takes the exclusion box, which excludes the counted spots inside it; a shape drawn in a room takes its name", async () => {
    const session = await TakeoffSession.open({ key: null, store: memoryTakeoffs(), drawing: { pages: [1], layers: [], page: 1 } });
    const hit = (cx: number) => ({ page: 1, cx, cy: 50, box: [cx - 5, 45, cx + 5, 55] });
    session.change({ meas: [
      { id: "c", kind: "count", name: "أبواب", hits: [hit(50), hit(100), hit(400)] },
      { id: "r", kind: "area", name: "صالة", areas: [{ page: 1, poly: [[0, 200], [600, 200], [600, 600], [0, 600]] }] },
    ] as Meas[] }, "m");
    const notices: string[] = [];
    const out: { m: Measure | null } = { m: null };
    render(<Harness session={session} notices={notices} out={out} />);
    const drag = (a: [number, number], b: [number, number]) => act(() => {
      out.m!.down(a, { button: 0, shiftKey: false });
      out.m!.move(b);
      out.m!.up(b);
    });
    // E begins EX, so the tool comes after the two-letter wait.
    act(() => void fireEvent.keyDown(window, { key: "e" }));
    await act(async () => void vi.advanceTimersByTime(450));
    expect(screen.getByTestId("tool").textContent).toBe("erase");
    drag([0, 0], [200, 100]);
    expect(session.state.meas[0]!.off).toEqual([0, 1]);
    expect(notices.at(-1)).toBe("استُبعد موضعان من «أبواب». للتراجع اضغط «تراجع» (Ctrl+Z).");

    act(() => out.m!.setTool("arect"));
    act(() => void out.m!.down([100, 300], { button: 0, shiftKey: false }));
    act(() => void out.m!.down([300, 500], { button: 0, shiftKey: false }));
    expect(session.state.meas[2]).toMatchObject({ kind: "area", areas: [{ page: 1, name: "صالة" }] });
  });
});

describe("the typed QS", () => {
  it.each([
    ["from a project it saves the take-off, then the project", true, "حُفظ الحصر."],
    ["outside a project it says why it cannot", false, "لا يُنفَّذ «QS» الآن: الحفظ في المشروع متاح حين يُفتح الحصر من مشروع."],
  ])("%s", async (_name, inProject, notice) => {
    const session = await TakeoffSession.open({ key: "tk:qs", store: memoryTakeoffs(), drawing: { pages: [1], layers: [], page: 1 } });
    const notices: string[] = [];
    const saveProject = vi.fn();
    render(<Harness session={session} notices={notices} out={{ m: null }} extra={inProject ? { saveProject } : {}} />);
    const line = screen.getByTestId("tk-command") as HTMLInputElement;
    fireEvent.change(line, { target: { value: "QS" } });
    await act(async () => void fireEvent.keyDown(line, { key: "Enter" }));
    await vi.waitFor(() => expect(notices.at(-1)).toBe(notice));
    expect(saveProject).toHaveBeenCalledTimes(inProject ? 1 : 0);
  });
});
