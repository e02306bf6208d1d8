// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from "vitest";
import { cleanup, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { api } from "../../shell/api";
import type { OpenedDrawing } from "../opening";
import { TakeoffSession } from "../session";
import { memoryTakeoffs } from "../testing";
import { sheetDxf } from "./dxf";
import { ExportMenu } from "./ExportMenu";
import { exportItems } from "./items";
import { SAMPLE, SCALE } from "./testItems";
import JSZip from "jszip";

afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
});

const KEY = "a".repeat(64);
const drawing = { name: "plan.pdf", keywords: "", sheets: [{ index: 1, title: "مسقط", width: 842, height: 595 }, { index: 2, title: "أول", width: 842, height: 595 }] } as unknown as OpenedDrawing;

async function session(meas: unknown[]) {
  const store = memoryTakeoffs({ [KEY]: JSON.stringify({ v: 1, meas, scales: { 1: SCALE, 2: SCALE } }) });
  return TakeoffSession.open({ key: KEY, store, drawing: { pages: [1, 2], layers: [], page: 1 }, events: new EventTarget() });
}

function mount(s: TakeoffSession) {
  const notices: string[] = [];
  render(<ExportMenu context={() => ({ drawing, session: s, page: 1, project: "فيلا", company: "شركة" })} onNotice={(n) => notices.push(n)} />);
  return notices;
}

describe("the workspace's export menu", () => {
  it.each([["the items schedule", "جدول بنود الحصر (Excel)"], ["the sheets' PDF", "صدّر لوحات الحصر PDF…"]])("says there is nothing to export without measurements: %s", async (_, entry) => {
    const notices = mount(await session([]));
    fireEvent.click(screen.getByTestId("tk-export"));
    fireEvent.click(screen.getByRole("menuitem", { name: entry }));
    await waitFor(() => expect(notices).toEqual(["لا قياسات بعد لتصديرها."]));
    expect(screen.queryByTestId("tk-pdf-dialog")).toBeNull();
  });

  it("reads take-offs back from an exported DXF as one step that undo takes away", async () => {
    const text = sheetDxf(exportItems(SAMPLE, { scaleOf: () => SCALE }), { page: 2, width: 842, height: 595, scale: SCALE }).text;
    vi.spyOn(api, "pickFiles").mockResolvedValue([{ path: "/x/a.dxf", name: "a.dxf" }, { path: "/x/notes.txt", name: "notes.txt" }]);
    vi.spyOn(api, "readBytes").mockResolvedValue(new TextEncoder().encode(text));
    const s = await session([{ id: "m0", name: "قائم", kind: "count", hits: [] }]);
    const notices = mount(s);
    fireEvent.click(screen.getByTestId("tk-export"));
    fireEvent.click(screen.getByText("استورد حصراً من DXF أو ZIP…"));
    await waitFor(() => expect(notices).toHaveLength(1));
    // sheet 2 of the file exists in the drawing: the lamp counted there comes back on it
    expect(notices[0]).toBe("استُورد بند واحد من 1 ملف إلى لوحة واحدة. راجع أسماءها وأدوارها، وللتراجع Ctrl+Z.");
    expect(s.state.meas.map((m) => m.name)).toEqual(["قائم", 'سبوت, "LED"']);
    expect((s.state.meas[1]!.hits as { page: number }[])[0]!.page).toBe(2);
    s.undo();
    expect(s.state.meas.map((m) => m.name)).toEqual(["قائم"]);
  });

  it("reads every DXF of a ZIP, and refuses a ZIP of too many files without adding anything", async () => {
    const items = exportItems(SAMPLE, { scaleOf: () => SCALE });
    const zip = new JSZip();
    zip.file("01 مسقط.dxf", sheetDxf(items, { page: 1, width: 842, height: 595, scale: SCALE }).text);
    zip.file("02 أول.dxf", sheetDxf(items, { page: 2, width: 842, height: 595, scale: SCALE }).text);
    zip.file("readme.txt", "not a drawing");
    const many = new JSZip();
    for (let i = 0; i < 201; i++) many.file(`${i}.dxf`, "0\r\nEOF\r\n");
    const packs = [await zip.generateAsync({ type: "uint8array" }), await many.generateAsync({ type: "uint8array" })];
    vi.spyOn(api, "pickFiles").mockResolvedValue([{ path: "/x/all.zip", name: "all.zip" }]);
    const read = vi.spyOn(api, "readBytes").mockResolvedValueOnce(packs[0]!).mockResolvedValueOnce(packs[1]!);
    const s = await session([]);
    const notices = mount(s);
    const importZip = () => {
      fireEvent.click(screen.getByTestId("tk-export"));
      fireEvent.click(screen.getByText("استورد حصراً من DXF أو ZIP…"));
    };
    importZip();
    await waitFor(() => expect(notices).toHaveLength(1));
    expect(notices[0]).toBe("استُورد 4 بنود من 2 ملف إلى لوحتين. راجع أسماءها وأدوارها، وللتراجع Ctrl+Z.");
    expect(s.state.meas).toHaveLength(4);
    importZip();
    await waitFor(() => expect(notices).toHaveLength(2));
    expect(notices[1]).toBe("الملف «all.zip» فيه ملفات أكثر من أن تُقرأ.");
    expect(s.state.meas).toHaveLength(4);
    expect(read).toHaveBeenCalledTimes(2);
  });
});
