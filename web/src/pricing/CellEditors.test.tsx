// @vitest-environment jsdom
import { cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, expect, it, vi } from "vitest";
import { NumberEditor, TextEditor } from "./CellEditors";

afterEach(cleanup);

it("text: Enter commits the trimmed change, Escape discards it, Shift+Enter stays in a multi-line editor", () => {
  const onCommit = vi.fn();
  render(<TextEditor label="و" value="قديم" multiline onCommit={onCommit} />);
  const box = screen.getByRole("textbox", { name: "و" }) as HTMLTextAreaElement;
  fireEvent.change(box, { target: { value: "جديد " } });
  fireEvent.keyDown(box, { key: "Escape" });
  expect(box.value).toBe("قديم");
  fireEvent.blur(box);
  expect(onCommit).not.toHaveBeenCalled();
  fireEvent.change(box, { target: { value: "جديد\nسطر" } });
  expect(fireEvent.keyDown(box, { key: "Enter", shiftKey: true })).toBe(true);
  fireEvent.change(box, { target: { value: " جديد " } });
  fireEvent.blur(box);
  expect(onCommit).toHaveBeenCalledWith("جديد");
});

it("number: formatted until focused, plain while editing, committed rounded, negative ignored", () => {
  const onCommit = vi.fn();
  render(<NumberEditor label="ك" value={1234.5} onCommit={onCommit} />);
  const box = screen.getByRole("textbox", { name: "ك" }) as HTMLInputElement;
  expect(box.value).toBe("1,234.5");
  fireEvent.focus(box);
  expect(box.value).toBe("1234.5");
  fireEvent.change(box, { target: { value: "-3" } });
  fireEvent.blur(box);
  expect(onCommit).not.toHaveBeenCalled();
  fireEvent.focus(box);
  fireEvent.change(box, { target: { value: "١٫٥٠٠٠٤" } });
  fireEvent.blur(box);
  expect(onCommit).toHaveBeenCalledWith(1.5);
  cleanup();
  render(<NumberEditor label="ص" value={0} onCommit={onCommit} />);
  expect((screen.getByRole("textbox", { name: "ص" }) as HTMLInputElement).placeholder).toBe("أدخل");
});
