// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { DrawingName } from "./DrawingName";

afterEach(() => { cleanup(); vi.useRealTimers(); });

describe("a drawing's preview", () => {
  it("shows after 180 ms of hovering: a PDF's first page as a picture, a DWG its type and code, a large file nothing", async () => {
    vi.useFakeTimers();
    URL.createObjectURL = vi.fn(() => "blob:p1");
    URL.revokeObjectURL = vi.fn();
    const deps = { readBytes: vi.fn(async () => new Uint8Array([1])), pdfPicture: vi.fn(async () => new Blob(["jpg"])) };
    render(<DrawingName entry={{ path: "/t/A-101.pdf", name: "A-101.pdf", size: 10 }} deps={deps} />);
    fireEvent.mouseEnter(screen.getByText("A-101.pdf"));
    await act(async () => { await vi.advanceTimersByTimeAsync(100); });
    expect(screen.queryByRole("tooltip")).toBeNull();
    await act(async () => { await vi.advanceTimersByTimeAsync(100); });
    expect(screen.getByRole("tooltip").querySelector("img")?.getAttribute("src")).toBe("blob:p1");
    expect(deps.pdfPicture).toHaveBeenCalledWith(new Uint8Array([1]), 260);
    fireEvent.mouseLeave(screen.getByText("A-101.pdf"));
    expect(screen.queryByRole("tooltip")).toBeNull();
    cleanup();

    render(<><DrawingName entry={{ path: "/t/E-1.dwg", name: "E-1.dwg", size: 10 }} code="E-1" deps={deps} /><DrawingName entry={{ path: "/t/big.pdf", name: "big.pdf", size: 40 * 1024 * 1024 }} deps={deps} /></>);
    fireEvent.focus(screen.getByText("E-1.dwg"));
    await act(async () => { await vi.advanceTimersByTimeAsync(200); });
    expect(screen.getByRole("tooltip").textContent).toBe("DWG · E-1");
    fireEvent.blur(screen.getByText("E-1.dwg"));
    fireEvent.mouseEnter(screen.getByText("big.pdf"));
    await act(async () => { await vi.advanceTimersByTimeAsync(200); });
    expect(screen.getByRole("tooltip").textContent).toBe("لا معاينة لهذا الملف");
    expect(deps.readBytes).toHaveBeenCalledTimes(1);
  });
});
