// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen, within } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { current, load, resetForTests } from "../data/store";
import { memoryBackend } from "../data/testing";
import { BoqEditor } from "./BoqEditor";
import "./register";
import { COPY_SUFFIX } from "./boqCopy";
import type { Line, Project } from "./model";
import { storedCompany } from "./testDb";
import { setLanguage, translate } from "../i18n";

function l(id: string, more: Partial<Line> = {}): Line {
  return { id, division: "structural", code: "", description: `بند ${id}`, unit: "م²", qty: 1, rates: { materials: 0, labor: 0, equipment: 0, subcontract: 0 }, ...more };
}

async function open(projects: Partial<Project>[], projectId = "p1") {
  await load(memoryBackend(storedCompany(projects)));
  return render(<BoqEditor projectId={projectId} />);
}

const lineIds = () => current().projects[0].lines.map((x) => x.id);
const rowIds = () => [...document.querySelectorAll("tr[data-line]")].map((r) => r.getAttribute("data-line"));
const row = (id: string) => document.querySelector(`tr[data-line="${id}"]`) as HTMLElement;

beforeEach(() => {
  resetForTests();
  localStorage.clear();
});
afterEach(() => {
  cleanup();
  vi.useRealTimers();
  resetForTests();
});

function selectLines(ids: string[]) {
  for (const id of ids) fireEvent.click(within(row(id)).getByRole("checkbox", { name: "اختر البند" }));
}

describe("deleting with undo", () => {
  const five = ["a", "b", "c", "d", "e"].map((id) => l(id));

  it("restores three deleted lines in place when undone within 10 seconds", async () => {
    await open([{ lines: five }]);
    vi.useFakeTimers();
    selectLines(["b", "c", "e"]);
    fireEvent.click(within(document.querySelector(".selection-bar") as HTMLElement).getByRole("button", { name: "احذف" }));
    expect(lineIds()).toEqual(["a", "d"]);
    expect(screen.getByText(translate("حُذف {n} بنداً.", { n: 3 }))).toBeTruthy();
    act(() => void vi.advanceTimersByTime(9_000));
    // An edit in the meantime: d moves above a.
    fireEvent.click(within(row("d")).getByRole("button", { name: "خيارات البند" }));
    fireEvent.click(within(row("d")).getByRole("menuitem", { name: "انقل لأعلى" }));
    expect(lineIds()).toEqual(["d", "a"]);
    fireEvent.click(screen.getByRole("button", { name: "تراجع" }));
    // Each line returns beside the neighbour it had: b and c after a, e after d.
    expect(lineIds()).toEqual(["d", "e", "a", "b", "c"]);
    expect(screen.queryByText(translate("حُذف {n} بنداً.", { n: 3 }))).toBeNull();
  });

  it("drops the undo bar after 10 seconds", async () => {
    await open([{ lines: five }]);
    vi.useFakeTimers();
    fireEvent.click(within(row("a")).getByRole("button", { name: "خيارات البند" }));
    fireEvent.click(within(row("a")).getByRole("menuitem", { name: "احذف" }));
    expect(screen.getByText(translate("حُذف {n} بنداً.", { n: 1 }))).toBeTruthy();
    act(() => void vi.advanceTimersByTime(9_999));
    expect(screen.queryByRole("button", { name: "تراجع" })).not.toBeNull();
    act(() => void vi.advanceTimersByTime(1));
    expect(screen.queryByRole("button", { name: "تراجع" })).toBeNull();
    expect(lineIds()).toEqual(["b", "c", "d", "e"]);
  });
});

describe("display sort", () => {
  it("sorting by quantity disables dragging and the row moves; clearing it restores them", async () => {
    await open([{ lines: [l("a", { qty: 5 }), l("b", { qty: 1 }), l("c", { qty: 3 })] }]);
    fireEvent.click(screen.getByRole("button", { name: "الكمية" }));
    expect(rowIds()).toEqual(["b", "c", "a"]);
    expect(lineIds()).toEqual(["a", "b", "c"]);
    expect(screen.getByText(/الجدول مرتّب حسب «الكمية» تصاعدياً للعرض فقط/)).toBeTruthy();
    expect(row("a").getAttribute("draggable")).toBe("false");
    fireEvent.click(within(row("c")).getByRole("button", { name: "خيارات البند" }));
    expect((within(row("c")).getByRole("menuitem", { name: "انقل لأعلى" }) as HTMLButtonElement).disabled).toBe(true);
    expect((within(row("c")).getByRole("menuitem", { name: "انقل لأسفل" }) as HTMLButtonElement).disabled).toBe(true);
    expect(JSON.parse(localStorage.getItem("brs-sort:qty:p1")!)).toEqual({ id: "qty", dir: 1 });

    fireEvent.click(screen.getByRole("button", { name: "ألغِ الترتيب" }));
    expect(rowIds()).toEqual(["a", "b", "c"]);
    expect(row("a").getAttribute("draggable")).toBe("true");
    fireEvent.click(within(row("c")).getByRole("button", { name: "خيارات البند" }));
    fireEvent.click(within(row("c")).getByRole("button", { name: "خيارات البند" }));
    expect((within(row("c")).getByRole("menuitem", { name: "انقل لأعلى" }) as HTMLButtonElement).disabled).toBe(false);
    expect(localStorage.getItem("brs-sort:qty:p1")).toBeNull();
  });
});

describe("division order", () => {
  it("steps a division whose lines all have categories, once per division", async () => {
    await open([{ lines: [l("a", { category: "أساسات" }), l("b", { category: "أعمدة" }), l("c", { division: "finishes" })] }]);
    const up = screen.getAllByRole("button", { name: "قدّم القسم" });
    const down = screen.getAllByRole("button", { name: "أخّر القسم" });
    expect([up.length, down.length]).toEqual([2, 2]);
    expect([up[0].hasAttribute("disabled"), down[1].hasAttribute("disabled")]).toEqual([true, true]);
    fireEvent.click(down[0]);
    expect(current().projects[0].divisionOrder).toEqual(["finishes", "structural"]);
    expect(rowIds()).toEqual(["c", "a", "b"]);
  });
});

describe("cells", () => {
  it("typing 5 in the quantity of a pending line makes it a normal line with quantity 5", async () => {
    await open([{ lines: [l("a", { qty: 0, qtyPending: true })] }]);
    const qty = within(row("a")).getByRole("textbox", { name: "الكمية" }) as HTMLInputElement;
    expect(qty.value).toBe("");
    expect(qty.placeholder).toBe("تُحدد لاحقاً");
    fireEvent.change(qty, { target: { value: "٥" } });
    fireEvent.blur(qty);
    const saved = current().projects[0].lines[0];
    expect(saved.qty).toBe(5);
    expect(saved.qtyPending).toBeUndefined();
  });

  it("edits the description in place and keeps a drawing line's quantity read-only", async () => {
    await open([{ lines: [l("a"), l("b", { srcKey: "tk:k:1", tkName: "جدار" })] }]);
    const desc = within(row("a")).getByRole("textbox", { name: "الوصف" });
    fireEvent.change(desc, { target: { value: "  بند معدّل " } });
    fireEvent.blur(desc);
    expect(current().projects[0].lines[0].description).toBe("بند معدّل");
    expect(within(row("b")).queryByRole("textbox", { name: "الكمية" })).toBeNull();
    expect(within(row("b")).getByText("جدار").getAttribute("title")).toContain("من المخطط");
  });

  it("accepts a fresh line and a suggested one from their badges", async () => {
    await open([{ lines: [l("a", { fresh: true }), l("b", { suggested: true })] }]);
    expect(screen.getByText(translate("{k} بنداً جديداً من المخطط تنتظر مراجعتك في الجدول.", { k: 1 }))).toBeTruthy();
    fireEvent.click(within(row("a")).getByRole("button", { name: "اعتمد" }));
    fireEvent.click(within(row("b")).getByRole("button", { name: "اقبل البند" }));
    const [a, b] = current().projects[0].lines;
    expect([a.fresh, b.suggested]).toEqual([undefined, undefined]);
  });
});

describe("stage steps", () => {
  it("hands a draft over when going to pricing, says how many lines went, and offers the AI estimate there", async () => {
    await load(memoryBackend(storedCompany([{ lines: [l("a"), l("b", { qty: 0 })] }])));
    const onAi = vi.fn();
    render(<BoqEditor projectId="p1" aiEstimateOffered onAiEstimate={onAi} />);
    expect(screen.getByRole("status").textContent).toContain("1 من 2");
    fireEvent.click(screen.getByRole("button", { name: "انتقل للتسعير ←" }));
    expect(current().projects[0].qtyStage).toMatchObject({ status: "ready", version: 1 });
    expect(screen.getByText(translate("سُلّم {n} بنداً إلى التسعير.", { n: 2 }))).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: "قدّر بالذكاء الاصطناعي" }));
    expect(onAi).toHaveBeenCalled();
  });
});

describe("review of lines from the drawing", () => {
  it("accepts a fresh line when it is edited, and marks lines changed since the hand-over", async () => {
    const qtyStage = { status: "ready" as const, version: 1, snapshot: [{ id: "a", description: "", unit: "م²", qty: 2, division: "structural" }] };
    await open([{ qtyStage, lines: [l("a", { qty: 4, fresh: true, noDiv: true }), l("b")] }]);
    expect(within(row("a")).getByText("2 → 4")).toBeTruthy();
    expect(within(row("b")).getByText("جديد")).toBeTruthy();
    const code = within(row("a")).getByRole("textbox", { name: "الرمز" });
    fireEvent.change(code, { target: { value: "A-1" } });
    fireEvent.blur(code);
    const a = current().projects[0].lines[0];
    // The store keeps noDiv until a division is chosen.
    expect([a.code, a.fresh, a.noDiv]).toEqual(["A-1", undefined, true]);
  });
});

describe("search and filters", () => {
  it("shows from 8 lines, counts what it shows and has its own empty note", async () => {
    const lines = Array.from({ length: 8 }, (_, i) => l(`x${i}`, { description: i === 3 ? "Concrete" : `بند ${i}` }));
    await open([{ lines }]);
    const box = screen.getByRole("searchbox", { name: "ابحث في البنود" });
    fireEvent.change(box, { target: { value: "concrete" } });
    expect(rowIds()).toEqual(["x3"]);
    expect(screen.getByText("1 من 8")).toBeTruthy();
    fireEvent.change(box, { target: { value: "لا شيء يطابق" } });
    expect(screen.getByText("لا بنود تطابق البحث أو التصفية.")).toBeTruthy();
  });
});

describe("columns dialog", () => {
  it("asks before deleting a custom column that has values in two lines", async () => {
    const cols = [{ id: "c:1", name: "ملاحظة" }];
    await open([{ qtyCols: cols, lines: [l("a", { extra: { "c:1": "أ" } }), l("b", { extra: { "c:1": "ب" } }), l("c")] }]);
    fireEvent.click(screen.getByRole("button", { name: "الأعمدة" }));
    fireEvent.click(screen.getByRole("button", { name: "احذف العمود" }));
    expect(screen.getByRole("alertdialog").textContent).toContain(translate("في العمود قيم في {n} بنداً، وتُحذف معه. أتحذفه؟", { n: 2 }));
    expect((current().projects[0].qtyCols as { id: string }[]).some((c) => c.id === "c:1")).toBe(true);
    fireEvent.click(within(screen.getByRole("alertdialog")).getByRole("button", { name: "احذف" }));
    expect((current().projects[0].qtyCols as { id: string }[]).some((c) => c.id === "c:1")).toBe(false);
  });
});

describe("new project from an existing one", () => {
  it("names the second copy of Villa with the suffix and \" 2\"", async () => {
    await open([{ name: "Villa", lines: [l("a", { rates: { materials: 10, labor: 0, equipment: 0, subcontract: 0 } })] }]);
    for (const want of ["Villa" + COPY_SUFFIX, "Villa" + COPY_SUFFIX + " 2"]) {
      fireEvent.click(screen.getByRole("button", { name: "مشروع جديد من هذا" }));
      expect((screen.getByRole("textbox", { name: "اسم المشروع" }) as HTMLInputElement).value).toBe(want);
      fireEvent.click(screen.getByRole("button", { name: "أنشئ المشروع" }));
    }
    const names = current().projects.map((p) => p.name);
    expect(names).toEqual(["Villa", "Villa" + COPY_SUFFIX, "Villa" + COPY_SUFFIX + " 2"]);
    expect(current().projects[1].lines[0].rates.materials).toBe(10);
  });
});

describe("drawings dialog and automatic add", () => {
  it("asks before removing a drawing with measured lines, and keeps the lines", async () => {
    const drawings = [{ key: "k1", name: "Ground.pdf", path: "/p/Ground.pdf" }];
    await open([{ drawings, lines: [l("a", { srcKey: "tk:k1:1" }), l("b", { srcKey: "tk:k1:2" })] }]);
    fireEvent.click(screen.getByRole("button", { name: "المخططات" }));
    expect((screen.getByRole("textbox", { name: "اسم المخطط" }) as HTMLInputElement).value).toBe("Ground");
    fireEvent.click(screen.getByRole("button", { name: "أزل" }));
    const ask = screen.getByRole("alertdialog");
    expect(ask.textContent).toContain("وتبقى البنود الـ 2 المحصورة عليه بكمياتها في الجدول");
    fireEvent.click(within(ask).getByRole("button", { name: "أزل" }));
    expect(current().projects[0].drawings).toEqual([]);
    expect(lineIds()).toEqual(["a", "b"]);
  });

  it("asks for a drawing at once when opened to add lines to an empty project", async () => {
    await load(memoryBackend(storedCompany([{}, { drawings: [{ key: "k", name: "a.pdf", path: "/a.pdf" }] }])));
    const onAdd = vi.fn();
    const { unmount } = render(<BoqEditor projectId="p1" autoAdd onAdd={onAdd} />);
    expect(onAdd).toHaveBeenCalledWith("takeoff");
    expect(onAdd).toHaveBeenCalledTimes(1);
    unmount();
    render(<BoqEditor projectId="p2" autoAdd onAdd={onAdd} />);
    expect(onAdd).toHaveBeenCalledTimes(1);
  });
});

describe("column value filters", () => {
  it("keeps the ticked units, and past 400 values keeps lines whose value was never listed", async () => {
    const lines = Array.from({ length: 450 }, (_, i) => l(`x${i}`, { code: `C${i}`, unit: i % 2 ? "م" : "م²" }));
    await open([{ lines }]);
    fireEvent.click(screen.getByRole("button", { name: "قائمة «الوحدة»" }));
    fireEvent.click(screen.getByRole("menuitem", { name: "صفِّ القيم…" }));
    const pop = screen.getByRole("dialog", { name: "تصفية العمود" });
    fireEvent.click(within(pop).getByRole("checkbox", { name: /^م \(/ }));
    fireEvent.click(within(pop).getByRole("button", { name: "طبّق" }));
    expect(rowIds()).toHaveLength(225);

    fireEvent.click(screen.getByRole("button", { name: "قائمة «الرمز»" }));
    fireEvent.click(screen.getByRole("menuitem", { name: "صفِّ القيم…" }));
    const codes = screen.getByRole("dialog", { name: "تصفية العمود" });
    expect(within(codes).getByText(/يُعرض 400 من 450 قيمة/)).toBeTruthy();
    fireEvent.click(within(codes).getByRole("checkbox", { name: /^C0 \(/ }));
    fireEvent.click(within(codes).getByRole("button", { name: "طبّق" }));
    // C448 is past the listed 400 and stays; C0 was unticked and goes.
    expect(rowIds()).toContain("x448");
    expect(rowIds()).not.toContain("x0");
    expect(rowIds()).toHaveLength(224);
  }, 60_000); // 450 rendered rows are slow in jsdom, not in the page
});

describe("column headers", () => {
  it("sorts, renames and hides from the menu, and a double click on the edge restores the width", async () => {
    await open([{ qtyCols: [{ id: "code", w: 300 }], lines: [l("a", { code: "B" }), l("b", { code: "A" })] }]);
    fireEvent.click(screen.getByRole("button", { name: "قائمة «الرمز»" }));
    fireEvent.click(screen.getByRole("menuitem", { name: "رتّب تنازلياً" }));
    expect(rowIds()).toEqual(["a", "b"]);
    fireEvent.click(screen.getByRole("button", { name: "قائمة «الرمز»" }));
    fireEvent.click(screen.getByRole("menuitem", { name: "ألغِ الفرز" }));
    expect(screen.queryByRole("button", { name: "ألغِ الترتيب" })).toBeNull();
    fireEvent.click(screen.getByRole("button", { name: "قائمة «الرمز»" }));
    fireEvent.click(screen.getByRole("menuitem", { name: "أعد تسمية العمود…" }));
    fireEvent.keyDown(screen.getByRole("textbox", { name: "اسم العمود" }), { key: "Enter", target: { value: "رقم البند" } });
    const cols = () => current().projects[0].qtyCols as { id: string; name?: string; hidden?: boolean; w?: number }[];
    expect(cols().find((c) => c.id === "code")?.name).toBe("رقم البند");
    fireEvent.doubleClick(document.querySelector('th[data-col="code"] .resize')!);
    expect(cols().find((c) => c.id === "code")?.w).toBeUndefined();
    fireEvent.click(screen.getByRole("button", { name: "قائمة «رقم البند»" }));
    fireEvent.click(screen.getByRole("menuitem", { name: "أخفِ العمود" }));
    expect(cols().find((c) => c.id === "code")?.hidden).toBe(true);
    fireEvent.click(screen.getByRole("button", { name: "قائمة «الوصف»" }));
    expect(screen.queryByRole("menuitem", { name: "أخفِ العمود" })).toBeNull();
    fireEvent.keyDown(document, { key: "Escape" });
    expect(screen.queryByRole("menu")).toBeNull();
  });
});

describe("long bills and printing", () => {
  it("renders the rows in view only, and every row while printing", async () => {
    const spy = vi.spyOn(HTMLElement.prototype, "clientHeight", "get").mockReturnValue(400);
    try {
      await open([{ lines: Array.from({ length: 300 }, (_, i) => l(`x${i}`)) }]);
      const inView = rowIds().length;
      expect(inView).toBeGreaterThan(5);
      expect(inView).toBeLessThan(60);
      act(() => void window.dispatchEvent(new Event("beforeprint")));
      expect(rowIds()).toHaveLength(300);
      act(() => void window.dispatchEvent(new Event("afterprint")));
      expect(rowIds().length).toBe(inView);
    } finally {
      spy.mockRestore();
    }
  });

  it("saves the print set-up for the project and prints with the switched-off columns hidden", async () => {
    await open([{ lines: [l("a")] }]);
    vi.useFakeTimers();
    const print = vi.spyOn(window, "print").mockImplementation(() => undefined);
    fireEvent.click(screen.getByRole("button", { name: "إعداد الطباعة" }));
    const dlg = screen.getByRole("dialog", { name: "إعداد الطباعة" });
    expect((within(dlg).getByRole("checkbox", { name: "الوصف" }) as HTMLInputElement).disabled).toBe(true);
    expect((within(dlg).getByRole("checkbox", { name: "مصدر الكمية" }) as HTMLInputElement).checked).toBe(false);
    fireEvent.click(within(dlg).getByRole("checkbox", { name: "الرمز" }));
    fireEvent.click(within(dlg).getByRole("radio", { name: "عرضي" }));
    fireEvent.click(within(dlg).getByRole("button", { name: "اطبع" }));
    expect(JSON.parse(localStorage.getItem("brs-qty-print:p1")!)).toEqual({ off: ["src", "code"], land: true });
    const css = document.getElementById("brs-qty-print")!.textContent!;
    expect(css).toContain('[data-col="code"]');
    expect(css).toContain("A4 landscape");
    expect(print).not.toHaveBeenCalled();
    act(() => void vi.advanceTimersByTime(60));
    expect(print).toHaveBeenCalledTimes(1);
    window.dispatchEvent(new Event("afterprint"));
    expect(document.getElementById("brs-qty-print")).toBeNull();
    window.dispatchEvent(new Event("brs-print"));
    act(() => void vi.advanceTimersByTime(60));
    expect(print).toHaveBeenCalledTimes(2);
  });
});

describe("language", () => {
  it("shows the editor in English after a language switch", async () => {
    await open([{ lines: [l("a", { qty: 0, qtyPending: true })] }]);
    act(() => setLanguage("en"));
    try {
      expect(screen.getByRole("button", { name: "Columns" })).toBeTruthy();
      expect((within(row("a")).getByRole("textbox", { name: "Quantity" }) as HTMLInputElement).placeholder).toBe("To be determined");
    } finally {
      act(() => setLanguage("ar"));
    }
  });
});
