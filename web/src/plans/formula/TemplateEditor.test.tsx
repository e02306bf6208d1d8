// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { insertAt, readDefault, replaceTemplate } from "./editing";
import { builtinTemplate } from "./builtins";
import { TemplateEditor, type TemplateEditorProps } from "./TemplateEditor";
import type { QtyTemplate } from "./templates";
import { templatesFileName, writeTemplatesFile } from "./templatesFile";

afterEach(cleanup);

describe("editor rules", () => {
  it.each([
    ["L", 1, 1, "×", "L × "],
    ["L", 1, 1, "(", "L( "],
    ["2L", 0, 0, ")", " )2L"],
    ["a + b", 2, 3, "min(", "a min( b"],
  ])("insertAt(%s, %i, %i, %s)", (f, a, b, token, want) => {
    const r = insertAt(f, a, b, token);
    expect(r.text).toBe(want);
    expect(r.caret).toBe(a + (want.length - f.length + (b - a)));
  });

  it("reads defaults typed with Arabic digits", () => {
    expect([readDefault("١٫٥"), readDefault("2."), readDefault(".5"), readDefault("x"), readDefault("")]).toEqual([1.5, 2, 0.5, null, null]);
  });

  it("stamps the changed template and keeps the others", () => {
    const a = { ...builtinTemplate("opening")!, id: "c:a", rev: 1 };
    const b = { ...builtinTemplate("stair")!, id: "c:b", rev: 2 };
    const out = replaceTemplate([a, b], { ...a, label: "x" }, 99);
    expect(out.map((t) => [t.id, t.label, t.rev])).toEqual([["c:a", "x", 99], ["c:b", b.label, 2]]);
  });

  it("names the export after the company and the day", () => {
    expect(templatesFileName("شركة/البناء", new Date("2026-12-31T10:00:00Z"))).toBe("شركة_البناء - قوالب الكميات - 2026-12-31.json");
  });
});

function setup(initial: QtyTemplate[], over: Partial<TemplateEditorProps> = {}) {
  let list = initial;
  const props: TemplateEditorProps = {
    lang: "ar", templates: list, onChange: vi.fn((l: QtyTemplate[]) => { list = l; view.rerender(<TemplateEditor {...props} templates={list} />); }),
    saveText: vi.fn(async () => {}), pickText: vi.fn(async () => null), ask: vi.fn(async () => true), inform: vi.fn(), onClose: vi.fn(),
    ...over,
  };
  const view = render(<TemplateEditor {...props} />);
  return { props, list: () => list };
}

describe("template editor", () => {
  it("adds a custom template that previews its outputs and marks a failing formula", () => {
    const s = setup([]);
    fireEvent.click(screen.getByText("قالب جديد"));
    const [t] = s.list();
    expect(t.id).toMatch(/^c:/);
    expect(screen.getAllByText("28.11 م²")).toHaveLength(2);
    const formulas = screen.getAllByLabelText("المعادلة");
    fireEvent.change(formulas[0], { target: { value: "ط * (ع" } });
    const alerts = screen.getAllByRole("alert").map((a) => a.textContent);
    expect(alerts[0]).toContain("ينقص قوس إغلاق");
    // The paint line uses the plaster line, so it fails with it.
    expect(alerts[1]).toContain("الناتج «ل» فيه خطأ");
    expect(s.list()[0].rev).toBeGreaterThan(0);
  });

  it("shows built-ins read-only and copies them into the custom list", () => {
    const s = setup([], { initial: "opening" });
    expect((screen.getAllByLabelText("المعادلة")[0] as HTMLInputElement).readOnly).toBe(true);
    fireEvent.click(screen.getByText("نسخ"));
    expect(s.list()).toHaveLength(1);
    expect(s.list()[0].outs[0].f).toBe("Q * (w / 100) * (h / 100)");
  });

  it("imports a file after confirmation and reports nothing new the second time", async () => {
    const file = writeTemplatesFile([{ ...builtinTemplate("upturn")!, id: "wall" }]);
    const s = setup([], { pickText: vi.fn(async () => file) });
    await act(async () => fireEvent.click(screen.getByText("استيراد")));
    expect(s.props.ask).toHaveBeenCalledWith("سيُضاف 1 ويُحدَّث 0. متابعة؟");
    expect(s.list().map((t) => t.id)).toEqual(["c:wall"]);
    expect(s.props.inform).toHaveBeenLastCalledWith("استُورد 1 وحُدِّث 0.");
    await act(async () => fireEvent.click(screen.getByText("استيراد")));
    expect(s.props.inform).toHaveBeenLastCalledWith("لا جديد في الملف: كل قوالبه موجودة.");
  });

  it("says so when there is nothing to export", async () => {
    const s = setup([]);
    await act(async () => fireEvent.click(screen.getByText("تصدير")));
    expect(s.props.saveText).not.toHaveBeenCalled();
    expect(s.props.inform).toHaveBeenCalledWith("لا توجد قوالب مخصّصة للتصدير.");
  });
});
