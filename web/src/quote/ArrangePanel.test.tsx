// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from "vitest";
import { cleanup, fireEvent, render, screen } from "@testing-library/react";
import { ArrangePanel, type ArrangeActions } from "./ArrangePanel";
import { arrangement, withDivisionLabel } from "./arrange";
import { qline, qproject } from "./testing";

afterEach(cleanup);

const fakeActions = (): ArrangeActions => ({ saveProject: vi.fn(), saveLine: vi.fn(), stepLine: vi.fn(), stepDivision: vi.fn() });

describe("arranging what the client sees", () => {
  it("locks the only shown line and says where a hidden line's price goes", () => {
    const a = qline({ labor: 1 }, { quoteHide: true }), b = qline({ labor: 1 }), c = qline({ labor: 1 }, { quoteHide: true });
    const { divisions, hidden } = arrangement(qproject([a, b, c, qline({ labor: 1 }, { division: "electrical" })], { divisionOrder: ["electrical"] }));
    expect(divisions.map((d) => d.id)).toEqual(["electrical", "structural"]);
    expect(divisions[1].lines.map((l) => [l.hidden, l.locked, l.foldsInto])).toEqual([[true, false, "next"], [false, true, null], [true, false, "previous"]]);
    expect(divisions[0].lines[0].locked).toBe(true);
    expect(hidden).toBe(2);
  });

  it("keeps a division's name, and an empty name removes it", () => {
    const p = withDivisionLabel(qproject([]), "structural", "  الهيكل  ");
    expect(p.divisionLabels).toEqual({ structural: "الهيكل" });
    expect("divisionLabels" in withDivisionLabel(p, "structural", " ")).toBe(false);
  });

  it("changes the project through the actions", () => {
    const b = qline({ labor: 1 }, { description: "ب" });
    const p = qproject([qline({ labor: 1 }, { description: "أ" }), b, qline({ labor: 1 }, { division: "electrical", description: "ج" })]);
    const actions = fakeActions();
    render(<ArrangePanel project={p} actions={actions} t={(s) => s} />);
    fireEvent.click(screen.getByLabelText("ب"));
    expect(actions.saveLine).toHaveBeenCalledWith("p1", expect.objectContaining({ id: b.id, quoteHide: true }));
    expect((screen.getByLabelText("ج") as HTMLInputElement).disabled).toBe(true);
    fireEvent.click(screen.getAllByLabelText("أخّر القسم")[0]);
    expect(actions.stepDivision).toHaveBeenCalledWith("p1", "structural", 1, ["structural", "electrical"]);
    fireEvent.click(screen.getAllByLabelText("انقل لأسفل")[0]);
    expect(actions.stepLine).toHaveBeenCalledWith("p1", p.lines[0].id, 1);
    const name = screen.getAllByPlaceholderText("الأعمال الإنشائية")[0];
    fireEvent.blur(name, { target: { value: "الهيكل" } });
    expect(actions.saveProject).toHaveBeenLastCalledWith(expect.objectContaining({ divisionLabels: { structural: "الهيكل" } }));
  });
});
