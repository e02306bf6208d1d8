// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { confirmKind } from "./dialogLabels";
import { DialogHost } from "./DialogHost";
import { ask, inform } from "./dialogs";

afterEach(cleanup);

describe("automatic confirm label and danger", () => {
  it.each([
    ["سيُحذف المشروع نهائياً. متابعة؟", "delete"],
    ["احذف البنود المحددة؟", "delete"],
    ["لا يُحذف أي ملف. متابعة؟", "confirm"],
    ["لن يُحذف شيء من الملفات", "delete"],
    ["امسح القائمة؟", "delete"],
    ["ارفض العرض؟", "reject"],
    ["هل تخرج دون حفظ؟", "loss"],
    ["ستفقد التعديلات.", "loss"],
    ["Discard your changes?", "delete"],
    ["Nothing will be deleted. Continue?", "confirm"],
    ["Files are not removed.", "confirm"],
    ["No rows get deleted", "confirm"],
    ["None of the rows get deleted", "delete"],
    ["Remove this row?", "delete"],
    ["Reject the offer?", "reject"],
    ["Close without saving?", "loss"],
    ["Unsaved edits will be lost.", "loss"],
    ["Continue?", "confirm"],
  ])("%s -> %s", (message, kind) => {
    expect(confirmKind(message)).toBe(kind);
  });
});

describe("the dialog host", () => {
  it("shows queued questions one after the other, in call order", async () => {
    render(<DialogHost />);
    let first!: Promise<boolean>, second!: Promise<boolean>;
    act(() => {
      first = ask("سيُحذف المشروع. متابعة؟");
      second = ask("متابعة؟", { ok: "نعم", title: "سؤال ثانٍ" });
    });
    const ok = screen.getByRole("button", { name: "احذف" });
    expect(ok.className).toContain("ask-danger");
    expect(document.activeElement).toBe(ok);
    expect(screen.queryByText("سؤال ثانٍ")).toBeNull();
    await act(async () => fireEvent.click(ok));
    await expect(first).resolves.toBe(true);
    expect(screen.getByRole("dialog", { name: "سؤال ثانٍ" })).toBeTruthy();
    expect(screen.getByRole("button", { name: "نعم" }).className).not.toContain("ask-danger");
    await act(async () => fireEvent.click(screen.getByRole("button", { name: "إلغاء" })));
    await expect(second).resolves.toBe(false);
    expect(screen.queryByRole("dialog")).toBeNull();
  });

  it("a given danger flag wins; an information is never dangerous and Escape acknowledges it", async () => {
    render(<DialogHost />);
    let q!: Promise<boolean>;
    act(() => { q = ask("احذف؟", { danger: false }); });
    expect(screen.getByRole("button", { name: "احذف" }).className).not.toContain("ask-danger");
    await act(async () => fireEvent.keyDown(window, { key: "Escape" }));
    await expect(q).resolves.toBe(false);

    let done = false;
    act(() => { void inform("سيُحذف الملف غداً.", "للعلم").then(() => { done = true; }); });
    expect(screen.getByRole("button", { name: "حسناً" }).className).not.toContain("ask-danger");
    expect(screen.queryByRole("button", { name: "إلغاء" })).toBeNull();
    await act(async () => fireEvent.keyDown(window, { key: "Escape" }));
    expect(done).toBe(true);
  });

  it("a press that starts inside the dialog and ends on the backdrop does not close it", async () => {
    const { container } = render(<DialogHost />);
    let q!: Promise<boolean>;
    act(() => { q = ask("متابعة؟"); });
    const backdrop = container.querySelector(".modal-backdrop")!;
    fireEvent.mouseDown(screen.getByText("متابعة؟"));
    fireEvent.click(backdrop);
    expect(screen.getByRole("dialog")).toBeTruthy();
    fireEvent.mouseDown(backdrop);
    await act(async () => fireEvent.click(backdrop));
    await expect(q).resolves.toBe(false);
  });

  it("without the host, the box of the window answers, and a failing box answers false", async () => {
    const confirm = vi.spyOn(window, "confirm").mockReturnValueOnce(true).mockImplementationOnce(() => {
      throw new Error("no box");
    });
    await expect(ask("متابعة؟", { title: "عنوان" })).resolves.toBe(true);
    expect(confirm).toHaveBeenCalledWith("عنوان\n\nمتابعة؟");
    await expect(ask("متابعة؟")).resolves.toBe(false);
    const alert = vi.spyOn(window, "alert").mockImplementation(() => { throw new Error("no box"); });
    await expect(inform("رسالة")).resolves.toBeUndefined();
    expect(alert).toHaveBeenCalledWith("رسالة");
  });
});
