// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { useState } from "react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { DropMenu, Field, Modal, NumberInput, OptNumberInput, StaleBadge, TwoStepDelete, registerFieldHelp } from ".";

afterEach(cleanup);

describe("number inputs", () => {
  it("reads Arabic-Indic digits, clears to 0, keeps a text that is not a number", () => {
    const onChange = vi.fn();
    render(<NumberInput aria-label="n" value={3} onChange={onChange} />);
    const input = screen.getByLabelText("n") as HTMLInputElement;
    expect(input.inputMode).toBe("decimal");
    fireEvent.change(input, { target: { value: "١٢٫٥" } });
    expect(onChange).toHaveBeenLastCalledWith(12.5);
    expect(input.value).toBe("12.5");
    fireEvent.change(input, { target: { value: "" } });
    expect(onChange).toHaveBeenLastCalledWith(0);
    onChange.mockClear();
    fireEvent.change(input, { target: { value: "abc" } });
    expect(onChange).not.toHaveBeenCalled();
    expect(input.value).toBe("abc");
  });

  it("follows a value changed from outside, and blankZero shows 0 as empty", () => {
    function Outer() {
      const [v, setV] = useState(0);
      return (<><NumberInput aria-label="n" value={v} onChange={setV} blankZero /><button onClick={() => setV(7)}>seven</button></>);
    }
    render(<Outer />);
    const input = screen.getByLabelText("n") as HTMLInputElement;
    expect(input.value).toBe("");
    fireEvent.change(input, { target: { value: "abc" } });
    fireEvent.click(screen.getByText("seven"));
    expect(input.value).toBe("7");
    fireEvent.change(input, { target: { value: "7.0" } });
    expect(input.value).toBe("7.0");
  });

  it("the optional input answers null for an empty text", () => {
    const onChange = vi.fn();
    render(<OptNumberInput aria-label="o" value={null} onChange={onChange} />);
    const input = screen.getByLabelText("o") as HTMLInputElement;
    expect(input.value).toBe("");
    fireEvent.change(input, { target: { value: "٤" } });
    expect(onChange).toHaveBeenLastCalledWith(4);
    fireEvent.change(input, { target: { value: " " } });
    expect(onChange).toHaveBeenLastCalledWith(null);
  });
});

describe("modal dialog", () => {
  it("closes on Escape, on the ✕ and on a press that starts and ends on the backdrop only", () => {
    const onClose = vi.fn();
    const { container } = render(<Modal title="عنوان" onClose={onClose}><p>محتوى</p></Modal>);
    expect(screen.getByRole("dialog", { name: "عنوان" })).toBeTruthy();
    const backdrop = container.querySelector(".modal-backdrop")!;
    fireEvent.mouseDown(screen.getByText("محتوى"));
    fireEvent.click(backdrop);
    expect(onClose).not.toHaveBeenCalled();
    fireEvent.mouseDown(backdrop);
    fireEvent.click(backdrop);
    fireEvent.keyDown(window, { key: "Escape" });
    fireEvent.click(screen.getByText("✕"));
    expect(onClose).toHaveBeenCalledTimes(3);
  });

  it("only the topmost of two open dialogs answers Escape; a side sheet goes to the body", () => {
    const under = vi.fn();
    const over = vi.fn();
    const { container } = render(
      <div className="scrolled">
        <Modal title="a" onClose={under} />
        <Modal title="b" onClose={over} side />
      </div>,
    );
    fireEvent.keyDown(window, { key: "Escape" });
    expect(over).toHaveBeenCalledTimes(1);
    expect(under).not.toHaveBeenCalled();
    const sheet = screen.getByRole("dialog", { name: "b" });
    expect(container.contains(sheet)).toBe(false);
    expect(sheet.parentElement!.parentElement).toBe(document.body);
    expect(sheet.className).toContain("side");
  });
});

it("two-step delete asks first and confirms on the second press; cancel goes back", () => {
  const onConfirm = vi.fn();
  render(<TwoStepDelete onConfirm={onConfirm} />);
  fireEvent.click(screen.getByText("حذف"));
  expect(screen.getByText("متأكد؟")).toBeTruthy();
  fireEvent.click(screen.getByText("تراجع"));
  expect(onConfirm).not.toHaveBeenCalled();
  fireEvent.click(screen.getByText("حذف"));
  fireEvent.click(screen.getByText("نعم، احذف"));
  expect(onConfirm).toHaveBeenCalledTimes(1);
});

it("drop-down menu closes on a choice and on a press outside", () => {
  const { container } = render(<div><DropMenu label="ملف" title="قائمة"><button>افتح</button></DropMenu><p>خارج</p></div>);
  const details = container.querySelector("details")!;
  expect(container.querySelector("summary")!.textContent).toBe("ملف ▾");
  act(() => { details.open = true; details.dispatchEvent(new Event("toggle")); });
  fireEvent.click(screen.getByText("افتح"));
  expect(details.open).toBe(false);
  act(() => { details.open = true; details.dispatchEvent(new Event("toggle")); });
  fireEvent.mouseDown(screen.getByText("خارج"));
  expect(details.open).toBe(false);
});

it("field help comes from the prop, else from the registry by key", () => {
  registerFieldHelp("vat", "نسبة الضريبة");
  const { container } = render(<><Field label="أ" field="vat" /><Field label="ب" help="مساعدة" field="vat" /><Field label="ج" /></>);
  expect([...container.querySelectorAll(".field-help")].map((e) => e.getAttribute("data-tip"))).toEqual(["نسبة الضريبة", "مساعدة"]);
});

it("stale badge shows only after staleDays and names the date", () => {
  const now = new Date(2026, 4, 31, 12).getTime();
  const { container } = render(<><StaleBadge entry={{ date: "2026-03-02" }} staleDays={90} now={now} /><StaleBadge entry={{ date: "2026-03-01" }} staleDays={90} now={now} /></>);
  const badges = container.querySelectorAll(".badge.stale");
  expect(badges.length).toBe(1);
  expect(badges[0].getAttribute("data-tip")).toContain("2026-03-01");
});
