// @vitest-environment jsdom
import { cleanup, render } from "@testing-library/react";
import { afterEach, expect, it } from "vitest";
import { translateParts } from "./parts";
import { setLanguage } from "./runtime";

afterEach(() => {
  cleanup();
  setLanguage("ar");
});

it("puts elements in the placeholders of the translated text, with no agreement, and keeps unknown ones", () => {
  const { container, rerender } = render(<p>{translateParts("حُفظ الملف {name}", { name: <b>a.pdf</b> })}</p>);
  expect(container.innerHTML).toBe("<p>حُفظ الملف <b>a.pdf</b></p>");
  rerender(<p>{translateParts("{n} بنداً و{m}", { n: <b>1</b> })}</p>);
  expect(container.innerHTML).toBe("<p><b>1</b> بنداً و{m}</p>");
  setLanguage("en");
  rerender(<p>{translateParts("{n} بنداً", { n: <b>1</b> })}</p>);
  expect(container.innerHTML).toBe("<p><b>1</b> items</p>");
});
