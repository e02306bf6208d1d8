// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from "vitest";
import { printHtml } from "./schedules";

afterEach(() => vi.useRealTimers());

describe("printing the room sheets", () => {
  it("writes the document into a hidden frame, prints it and removes the frame a minute later", () => {
    vi.useFakeTimers();
    const printed: string[] = [];
    printHtml("<!doctype html><html><body><section>غرفة</section></body></html>", document, (w) => printed.push(w.document.body.textContent ?? ""));
    const frame = document.querySelector("iframe")!;
    expect(frame.getAttribute("aria-hidden")).toBe("true");
    expect(frame.style.visibility).toBe("hidden");
    expect(printed).toEqual(["غرفة"]);
    vi.advanceTimersByTime(59_000);
    expect(document.querySelector("iframe")).not.toBeNull();
    vi.advanceTimersByTime(1_000);
    expect(document.querySelector("iframe")).toBeNull();
  });
});
