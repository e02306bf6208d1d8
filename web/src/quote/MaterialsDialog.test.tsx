// @vitest-environment jsdom
import { afterEach, describe, expect, it } from "vitest";
import { cleanup, fireEvent, render, screen } from "@testing-library/react";
import { MaterialsDialog, NO_MATERIALS } from "./MaterialsDialog";
import { qline, qproject } from "./testing";

afterEach(cleanup);

describe("the materials dialog", () => {
  it("says how to start when no line has a material calculation", () => {
    render(<MaterialsDialog project={qproject([qline({ materials: 5 })])} exportMaterials={async () => true} onClose={() => undefined} t={(s) => s} />);
    expect(screen.getByText(NO_MATERIALS)).toBeTruthy();
    expect(screen.getByText("لها سعر مواد دون حساب مواد، فلا تظهر موادها هنا: {n} بنداً.")).toBeTruthy();
    expect((screen.getByText("تصدير Excel") as HTMLButtonElement).disabled).toBe(true);
  });

  it("lists the materials and keeps an export failure in the dialog", async () => {
    const p = qproject([qline({ materials: 10 }, { qty: 2, description: "جدار", materialCalc: [{ name: "بلوك", unit: "عدد", per: 12.5, price: 2 }] })]);
    render(<MaterialsDialog project={p} exportMaterials={async () => { throw { code: "io", message: "تعذّر حفظ الملف: قرص ممتلئ" }; }} onClose={() => undefined} t={(s) => s} />);
    expect(screen.getByText("بلوك")).toBeTruthy();
    expect(screen.getAllByText("50.00").length).toBe(2); // the row's cost and the total
    fireEvent.click(screen.getByText("تصدير Excel"));
    expect((await screen.findByRole("alert")).textContent).toBe("تعذّر حفظ الملف: قرص ممتلئ");
  });
});
