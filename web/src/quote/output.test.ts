import { describe, expect, it, vi } from "vitest";
import { quotePdfName, saveOrPrint } from "./output";

describe("saving a quotation", () => {
  it("names the file after the number and the safe project name", () => {
    expect(quotePdfName("Q-2026-007-R1", 'فيلا: "الندى" / المرحلة*2')).toBe("Q-2026-007-R1 - فيلا الندى المرحلة 2.pdf");
    expect(quotePdfName("", "مشروع")).toBe("مشروع.pdf");
  });

  it("hands the HTML and the orientation to the save service", async () => {
    const savePdfHtml = vi.fn(async (name: string) => ({ name, path: "/x/" + name }));
    const saved = await saveOrPrint({ desktop: true, savePdfHtml }, "a.pdf", "<html></html>", true);
    expect(savePdfHtml).toHaveBeenCalledWith("a.pdf", "<html></html>", true);
    expect(saved).toEqual({ name: "a.pdf", path: "/x/a.pdf" });
  });
});
