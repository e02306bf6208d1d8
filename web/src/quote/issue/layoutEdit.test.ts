// @vitest-environment jsdom
import { describe, expect, it } from "vitest";
import { DEFAULT_ADVANCED_HTML } from "../document";
import { editableLayout, fieldList } from "./layoutEdit";

describe("the free layout in the editor", () => {
  it("keeps the field and block markers of the default layout as non-editable elements", () => {
    const html = editableLayout(DEFAULT_ADVANCED_HTML);
    expect(html).toContain('<span data-f="doc.no" contenteditable="false" class="fld">{doc.no}</span>');
    expect(html).toContain('<div data-b="items" contenteditable="false" class="blk">[items]</div>');
    expect(html).toContain("<h1>");
  });

  it.each([
    ['<img src=x onerror="alert(1)">', ""],
    ['<p onclick="x()" style="color:red;text-align:center">a</p>', '<p style="text-align: center">a</p>'],
    ['<script>alert(1)</script><b>b</b>', "<b>b</b>"],
    ['<span data-f="nope">x</span><div data-b="evil">y</div>', ""],
    ['<a href="javascript:x">link</a>', "link"],
    ['<font size="9" color="#ff0000">t</font>', '<font color="#ff0000">t</font>'],
    ["<p>&lt;b&gt;</p>", "<p>&lt;b&gt;</p>"],
  ])("%s", (input, output) => {
    expect(editableLayout(input)).toBe(output);
  });

  it("filters fields by search and category, counting each category", () => {
    const all = fieldList("", null);
    expect(all.counts).toEqual({ doc: 5, project: 4, client: 5, co: 8, tot: 8 });
    expect(fieldList("name", "co").keys).toEqual(["co.name", "co.nameEn"]);
    expect(fieldList("NAME", null).counts).toEqual({ project: 1, client: 1, co: 2 });
  });
});
