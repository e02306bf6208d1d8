// @vitest-environment jsdom
import { cleanup, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { afterEach, expect, it, vi } from "vitest";
import { BoqExportDialog, boqExportName } from "./BoqExportDialog";
import { project } from "./testLines";

afterEach(cleanup);

it("names the workbook by title, safe project name and date", () => {
  const now = new Date(2026, 11, 31);
  expect(boqExportName({ name: 'فيلا: "الرياض"/2' }, "ar", now)).toBe("جدول الكميات - فيلا الرياض 2 - 2026-12-31.xlsx");
  expect(boqExportName({ name: "Villa" }, "en", now)).toBe("BOQ - Villa - 2026-12-31.xlsx");
});

it("hands over the choices, closes after saving, and shows a failure without closing", async () => {
  const onClose = vi.fn();
  const exportBoq = vi.fn().mockRejectedValueOnce({ code: "io", message: "تعذّر حفظ الملف: قرص ممتلئ" }).mockResolvedValueOnce(true);
  render(<BoqExportDialog project={project([], { name: "Villa" })} exportBoq={exportBoq} onClose={onClose} />);
  fireEvent.click(screen.getByRole("radio", { name: "إنجليزي" }));
  fireEvent.click(screen.getByRole("button", { name: "صدّر" }));
  await waitFor(() => expect(screen.getByRole("alert").textContent).toContain("قرص ممتلئ"));
  expect(onClose).not.toHaveBeenCalled();
  expect(exportBoq.mock.calls[0][0]).toMatchObject({ lang: "en", emptyRates: true, filterName: "Excel", ext: "xlsx" });
  fireEvent.click(screen.getByRole("button", { name: "صدّر" }));
  await waitFor(() => expect(onClose).toHaveBeenCalled());
});
