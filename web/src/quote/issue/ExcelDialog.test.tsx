// @vitest-environment jsdom
import { cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, expect, it } from "vitest";
import { qdb, qline, qproject } from "../testing";
import { tr } from "../../pricing/external";
import { ExcelDialog } from "./ExcelDialog";

afterEach(cleanup);

it("an incomplete offer keeps the export disabled until the estimator says so; English notes the Arabic descriptions", () => {
  const p = qproject([qline({ labor: 5 }, { description: "لياسة" }), qline({}, { description: "دهان" })], { quoteLang: "en" });
  render(<ExcelDialog db={qdb([p])} project={p} onClose={() => undefined} t={tr} />);
  const button = screen.getByRole("button", { name: "صدّر" }) as HTMLButtonElement;
  expect(button.disabled).toBe(true);
  expect(screen.getByRole("alert").textContent).toContain('1 بند دون سعر: يظهر في الملف "غير مسعّر" ولا يدخل في الإجمالي.');
  expect(screen.getByText(/وصفه بالعربية/).textContent).toMatch(/^(2|بندان)/);
  fireEvent.click(screen.getByRole("checkbox", { name: "أعرف أن العرض غير مكتمل، وأريد تصديره الآن" }));
  expect(button.disabled).toBe(false);
  // The stamp is offered only when the company has one.
  expect(screen.queryByRole("checkbox", { name: "أضف ختم الشركة" })).toBeNull();
});
