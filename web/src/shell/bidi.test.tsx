// @vitest-environment jsdom
import { cleanup, render } from "@testing-library/react";
import { afterEach, expect, it } from "vitest";
import { ArabicText } from "./bidi";

afterEach(cleanup);

it.each([
  ["لا مسقط (3 أنواع: D1، W1، W2)؛ لا تُستنتج", ["D1", "W1", "W2"]],
  ["بحسب ملف IFC: Office 25 م²، Bath 6.4 م².", ["IFC", "Office", "Bath"]],
  ["عدد الأبواب 4 وعدد النوافذ 6", []],
])("%s isolates its Latin runs", (text, runs) => {
  const { container } = render(<ArabicText text={text} />);
  const p = container.querySelector("p")!;
  expect(p.getAttribute("dir")).toBe("rtl");
  expect([...p.querySelectorAll("bdi")].map((b) => b.textContent)).toEqual(runs);
  expect(p.textContent).toBe(text);
});
