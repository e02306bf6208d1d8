// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen, within } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { setPricingRules } from "../../data/pricingRules";
import { current, load, resetForTests } from "../../data/store";
import { emptyCompany, memoryBackend, project, simplePricing } from "../../data/testing";
import { emptyState, type Meas, type Point } from "../document";
import { renameHandler, setToolHandler } from "../measure/hooks";
import { selectionOf, setSelection } from "../measure/selection";
import { ItemList } from "./ItemList";
import { rowsOfState } from "./handoff";
import { FakeSession as Session } from "./testing";

const M = (72 / 25.4) * 10; // a metre at 1:100
const rect = (w: number, h: number): Point[] => [[0, 0], [w * M, 0], [w * M, h * M], [0, h * M]];
const hit = (cx: number) => ({ page: 1, cx, cy: 0, box: [cx - 1, -1, cx + 1, 1] });


const notices: string[] = [];
const shown: [number, number[]][] = [];
function show(meas: Meas[]) {
  const session = new Session({ ...emptyState(), scales: new Map([[1, 100]]), meas });
  render(<ItemList session={session} rows={() => rowsOfState(session.state)} projectId="p" drawingKey="dk" notify={(m) => notices.push(m)} show={(p, b) => shown.push([p, b])} />);
  return session;
}

beforeEach(async () => {
  resetForTests();
  localStorage.clear();
  notices.length = 0;
  setPricingRules(simplePricing);
  await load(memoryBackend(emptyCompany({
    projects: [project("p", [], { tkSkip: ["tk:dk:x", "tk:other:y"] })],
    items: [{ id: "T", code: "TL-1", division: "finishes", category: "", name: "بلاط بورسلان", spec: "", unit: "م²" }],
    prices: [{ id: "pr", itemId: "T", source: "supplier", covers: "materials", price: 40, includesVat: false, date: "2026-01-01", city: "", note: "" } as never],
  })));
});
afterEach(() => {
  cleanup();
  resetForTests();
  setPricingRules(null);
});

describe("the item list", () => {
  it("groups items by place; a place multiplier typed in it multiplies the rows", () => {
    const session = show([
      { id: "a", name: "بلاط", kind: "area", bldg: "A", floor: "1", areas: [{ page: 1, poly: rect(4, 3) }] },
      { id: "b", name: "حوائط", kind: "area", areas: [{ page: 1, poly: rect(2, 2) }] },
    ]);
    const list = screen.getByTestId("tk-items");
    expect(within(list).getAllByTestId("tk-item").map((li) => li.textContent)).toEqual([expect.stringContaining("بلاط"), expect.stringContaining("حوائط")]);
    expect(list.textContent).toContain("بلا مبنى ولا دور");
    const box = screen.getByRole("spinbutton", { name: "تكرار A › 1" });
    fireEvent.change(box, { target: { value: "250" } });
    fireEvent.blur(box);
    expect(session.state.places.mult).toEqual({ "A|1": 200 });
    expect(within(screen.getByTestId("tk-rows")).getByText("2400")).toBeTruthy();
    expect(screen.getByTestId("tk-by-place").textContent).toBe("A › 1: 2400 م²بلا مبنى ولا دور: 4 م²");
  });

  it("shares its selection with the canvas both ways, and F2 there puts the cursor in the item's name", async () => {
    const session = show([
      { id: "a", name: "بلاط", kind: "area", areas: [{ page: 1, poly: rect(4, 3) }] },
      { id: "b", name: "حوائط", kind: "area", areas: [{ page: 1, poly: rect(2, 2) }] },
      { id: "c", name: "وزرة", kind: "length", lines: [{ page: 1, pts: [[0, 0], [M, 0]] }, { page: 1, pts: [[0, M], [M, M]] }] },
    ]);
    const rows = () => screen.getAllByTestId("tk-item");
    // selected on the sheet: the list follows and shows the item's card
    act(() => setSelection(session, ["b"]));
    expect(rows().map((r) => r.getAttribute("aria-selected"))).toEqual(["false", "true", "false"]);
    expect((within(screen.getByTestId("tk-card")).getByDisplayValue("حوائط") as HTMLInputElement).dataset.field).toBe("name");
    // selected in the list: the canvas sees it
    fireEvent.click(within(rows()[0]!).getByText("بلاط"));
    expect(selectionOf(session)).toEqual(["a"]);
    fireEvent.click(within(rows()[1]!).getByText("حوائط"), { ctrlKey: true });
    expect(selectionOf(session)).toEqual(["a", "b"]);
    // F2 on the canvas
    await act(async () => {
      renameHandler()!("b");
      await new Promise((r) => setTimeout(r, 5));
    });
    expect(selectionOf(session)).toEqual(["b"]);
    expect((document.activeElement as HTMLInputElement).dataset.field).toBe("name");
    expect((document.activeElement as HTMLInputElement).value).toBe("حوائط");

    // "Add to this item" selects it and takes the tool of its kind; pressed again it ends.
    const tools: string[] = [];
    setToolHandler((t) => tools.push(t));
    const add = within(rows()[0]!).getByTestId("tk-add-to");
    fireEvent.click(add);
    expect([selectionOf(session), tools, add.getAttribute("aria-pressed")]).toEqual([["a"], ["arect"], "true"]);
    fireEvent.click(add);
    expect([tools, add.getAttribute("aria-pressed")]).toEqual([["arect", "select"], "false"]);
    setToolHandler(null);

    // The selection filter: an area and a length item selected, keep only the lengths.
    act(() => setSelection(session, ["a", "c"]));
    expect(screen.getByTestId("tk-keep-areas").textContent).toBe("المساحات فقط (1)");
    fireEvent.click(screen.getByTestId("tk-keep-lines"));
    expect(selectionOf(session)).toEqual(["c"]);
    expect(screen.queryByTestId("tk-keep-lines")).toBeNull();
    cleanup();
    expect(renameHandler()).toBeNull();
  });

  it("selects with Ctrl and Shift, locks and merges the selection", () => {
    const session = show([
      { id: "a", name: "إنارة 1", kind: "count", hits: [hit(0)] },
      { id: "b", name: "إنارة 2", kind: "count", hits: [hit(5)], locked: true },
      { id: "c", name: "إنارة 3", kind: "count", hits: [hit(9)] },
    ]);
    const names = () => screen.getAllByTestId("tk-item").map((li) => within(li).getAllByRole("button")[0]!);
    fireEvent.click(names()[0]!);
    fireEvent.click(names()[2]!, { shiftKey: true });
    expect(screen.getByText("المحدد: 3")).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: "اقفل أو افتح" }));
    expect(session.state.meas.every((m) => m.locked === true)).toBe(true);
    fireEvent.click(screen.getByRole("button", { name: "اقفل أو افتح" }));
    expect(session.state.meas.some((m) => m.locked === true)).toBe(false);
    fireEvent.keyDown(names()[0]!, { key: "l", ctrlKey: true });
    expect(session.state.meas.every((m) => m.locked === true)).toBe(true);
    fireEvent.keyDown(names()[0]!, { key: "Delete" });
    expect(session.state.meas).toHaveLength(3);
    fireEvent.click(screen.getByRole("button", { name: "اقفل أو افتح" }));
    fireEvent.click(names()[1]!, { ctrlKey: true });
    expect(screen.getByText("المحدد: 2")).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: "ادمجها في بند واحد" }));
    expect(session.state.meas.map((m) => [m.id, (m.hits as unknown[]).length])).toEqual([["a", 2], ["b", 1]]);
    fireEvent.click(screen.getByRole("button", { name: "اعزلها" }));
    expect(session.state.tkeep).toEqual(["a"]);
    // The list shows the isolated item alone until the isolation ends.
    expect(names()).toHaveLength(1);
    fireEvent.click(within(screen.getByText(/معزول/).parentElement!).getByRole("button", { name: "أظهر الكل (أنهِ العزل)" }));
    expect(session.state.tkeep).toEqual([]);
  });

  it("items awaiting review give no rows until approved", () => {
    const session = show([{ id: "a", name: "إنارة", kind: "count", pending: true, named: "ai", hits: [hit(0), hit(5)] }]);
    expect(screen.getByTestId("tk-pending").textContent).toContain("الذكاء الاصطناعي");
    expect(screen.queryByTestId("tk-rows")).toBeNull();
    fireEvent.click(screen.getByRole("button", { name: "اعتمد الكل" }));
    expect(session.state.meas[0]!.pending).toBeUndefined();
    expect(within(screen.getByTestId("tk-rows")).getByText("2")).toBeTruthy();
  });

  it("links an item to the library from its card and estimates its cost", () => {
    const session = show([{ id: "a", name: "بلاط", kind: "area", areas: [{ page: 1, poly: rect(4, 3) }] }]);
    fireEvent.click(within(screen.getAllByTestId("tk-item")[0]!).getAllByRole("button")[0]!);
    fireEvent.click(screen.getByRole("checkbox", { name: "سعّر من مكتبة الأسعار" }));
    fireEvent.change(screen.getByRole("combobox", { name: "اربطه بصنف" }), { target: { value: "T" } });
    expect(session.state.meas[0]).toMatchObject({ itemId: "T", division: "finishes" });
    expect(screen.getByTestId("tk-link").textContent).toContain("480.00");
    expect(screen.getByTestId("tk-cost").textContent).toContain("480.00");
    fireEvent.click(screen.getByRole("button", { name: "أزل الربط" }));
    expect(session.state.meas[0]).not.toHaveProperty("itemId");
  });

  it("lists the selected item's shapes with their measures; a shape is renamed or split off", () => {
    const session = show([{ id: "a", name: "بلاط", kind: "area", areas: [{ page: 1, poly: rect(4, 3), name: "صالة" }, { page: 1, poly: rect(1, 1), sub: true }] }]);
    fireEvent.click(within(screen.getAllByTestId("tk-item")[0]!).getAllByRole("button")[0]!);
    const shapes = screen.getByTestId("tk-shapes");
    expect(shapes.textContent).toContain("12 م²");
    expect(shapes.textContent).toContain("(مخصوم)");
    fireEvent.click(within(shapes).getAllByRole("button", { name: "قرّب عليه" })[1]!);
    expect(shown.at(-1)).toEqual([1, [0, 0, M, M]]);
    fireEvent.change(within(shapes).getAllByRole("textbox", { name: "اسم الشكل" })[1]!, { target: { value: "عمود" } });
    expect((session.state.meas[0]!.areas as { name?: string }[])[1]!.name).toBe("عمود");
    fireEvent.click(within(shapes).getAllByRole("button", { name: "افصله بنداً" })[0]!);
    expect(session.state.meas.map((m) => [m.name, (m.areas as unknown[]).length])).toEqual([["بلاط", 1], ["صالة", 1]]);
  });

  it("dropping an item on another moves it there and gives it that item's place", () => {
    const session = show([
      { id: "a", name: "أ", kind: "count", floor: "1", hits: [hit(0)] },
      { id: "b", name: "ب", kind: "count", floor: "2", hits: [hit(0)] },
    ]);
    const [a, b] = screen.getAllByTestId("tk-item");
    // Dropped on the upper half of "b": before it.
    fireEvent.dragStart(b!);
    fireEvent.drop(a!);
    expect(session.state.meas.map((m) => [m.id, m.floor])).toEqual([["b", "1"], ["a", "1"]]);
  });

  it("filters by kind, keeps the user's colours and moves a shape to another item", () => {
    const session = show([
      { id: "a", name: "بلاط", kind: "area", areas: [{ page: 1, poly: rect(4, 3) }, { page: 1, poly: rect(1, 1) }] },
      { id: "b", name: "رخام", kind: "area", areas: [{ page: 1, poly: rect(2, 2) }] },
      { id: "c", name: "إنارة", kind: "count", hits: [hit(0)] },
    ]);
    fireEvent.change(screen.getByRole("combobox", { name: "النوع" }), { target: { value: "count" } });
    expect(screen.getAllByTestId("tk-item").map((li) => li.textContent)).toEqual([expect.stringContaining("إنارة")]);
    fireEvent.change(screen.getByRole("combobox", { name: "النوع" }), { target: { value: "" } });
    fireEvent.click(within(screen.getAllByTestId("tk-item")[0]!).getAllByRole("button")[0]!);
    fireEvent.change(screen.getByLabelText("لون من عندك"), { target: { value: "#12ab34" } });
    expect(session.state.meas[0]!.color).toBe("#12ab34");
    expect(JSON.parse(localStorage.getItem("brs-tk-palette")!)).toEqual(["#12ab34"]);
    fireEvent.change(within(screen.getByTestId("tk-shapes")).getAllByRole("combobox", { name: "انقله إلى بند" })[1]!, { target: { value: "b" } });
    expect(session.state.meas.map((m) => (m.areas as unknown[] | undefined)?.length ?? 0)).toEqual([1, 2, 0]);
  });

  it("typed element values on the card change the derived rows", () => {
    const session = show([
      { id: "f", name: "قاعدة F1", kind: "count", hits: [hit(0), hit(5)], size: { l: 0, w: 0, d: 0, items: [{ name: "خرسانة", basis: "vol" }] } },
      { id: "b", name: "IPE 300", kind: "length", lines: [{ page: 1, pts: [[0, 0], [10 * M, 0]] }] },
    ]);
    // Both are in the catalogue's other disciplines: the list shows them once it shows every discipline.
    expect(screen.queryAllByTestId("tk-item")).toHaveLength(0);
    fireEvent.click(screen.getByRole("checkbox", { name: "بنود القسم الحالي فقط" }));
    const open = (i: number) => fireEvent.click(within(screen.getAllByTestId("tk-item")[i]!).getAllByRole("button")[0]!);
    open(0);
    for (const [label, v] of [["طول العنصر (م)", "2"], ["عرض العنصر (م)", "1.5"], ["عمق العنصر (م)", "0.5"]] as const) {
      const box = screen.getByLabelText(label);
      fireEvent.change(box, { target: { value: v } });
      fireEvent.blur(box);
    }
    expect(session.state.meas[0]!.size).toMatchObject({ l: 2, w: 1.5, d: 0.5 });
    const rebar = screen.getByLabelText("حديد التسليح (كجم/م³)") as HTMLInputElement;
    expect(rebar.value).toBe("90");
    fireEvent.change(rebar, { target: { value: "123" } });
    fireEvent.blur(rebar);
    expect(session.state.meas[0]!.rebar).toBe(125);
    open(1);
    const kgm = screen.getByLabelText("وزن المتر (كجم/م)");
    fireEvent.change(kgm, { target: { value: "42.2" } });
    fireEvent.blur(kgm);
    const rows = within(screen.getByTestId("tk-rows")).getAllByRole("row").map((r) => r.textContent);
    expect(rows).toEqual(expect.arrayContaining([expect.stringMatching(/0\.422طن/)]));
  });

  it("shows the rows skipped in the project and restores them", () => {
    show([{ id: "a", name: "إنارة", kind: "count", hits: [hit(0)] }]);
    expect(screen.getByText(/تخطيت/).textContent).toContain("صف واحد");
    act(() => fireEvent.click(screen.getByRole("button", { name: "أعدها" })));
    expect(current().projects[0]!.tkSkip).toEqual(["tk:other:y"]);
  });
});
