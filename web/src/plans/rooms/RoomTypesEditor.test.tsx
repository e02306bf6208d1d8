// @vitest-environment jsdom
import { cleanup, fireEvent, render, screen, within } from "@testing-library/react";
import { afterEach, describe, expect, it } from "vitest";
import { useState } from "react";
import { RoomTypesEditor } from "./RoomTypesEditor";
import { readHeight, readNumber, roomTypesOf, searchLibrary } from "./typesEditing";
import { BUILT_IN_TYPES, type RoomType } from "./types";
import type { Item } from "../../data/model";

afterEach(cleanup);

const item = (id: string, code: string, name: string, unit: string): Item => ({ id, code, name, unit, division: "", category: "", spec: "" });
const library = [
  item("i1", "09-100", "بلاط بورسلان 60×60", "م²"),
  item("i2", "09-200", "وزرة رخام", "م.ط"),
  item("i3", "09-300", "دهان جدران إمولشن", "م²"),
  ...Array.from({ length: 70 }, (_, k) => item(`p${k}`, `P-${k}`, `دهان ${k}`, "م²")),
];

describe("room type rules", () => {
  it("reads the stored list, checking each entry, and falls back to the built-in types", () => {
    expect(roomTypesOf({ settings: {} as never }).map((t) => t.id)).toEqual(BUILT_IN_TYPES.map((t) => t.id));
    const stored = [{ id: "c:1", name: "مخزن", h: 0, floor: 5, items: [{ name: "دهان", basis: "walls", from: 0 }, { name: "x", basis: "volume" }] }, "junk"];
    expect(roomTypesOf({ settings: { roomTypes: stored } as never })).toEqual([
      { id: "c:1", name: "مخزن", h: 3, floor: "", items: [{ name: "دهان", basis: "walls", from: 0 }] },
    ]);
  });

  it.each([["٢٫٥", 2.5], ["1,5", 1.5], ["-2", 0], ["", null], ["abc", null]])("reads %s as %s", (s, v) => {
    expect(readNumber(s)).toBe(v);
  });

  it("takes a blank or zero height as 3 m", () => {
    expect([readHeight(""), readHeight("0"), readHeight("٣٫٢")]).toEqual([3, 3, 3.2]);
  });

  it("searches the library by every word in code and name, with the unit of the basis, 60 at most", () => {
    expect(searchLibrary("بورسلان 09", library, "area").map((i) => i.id)).toEqual(["i1"]);
    expect(searchLibrary("ورزة", library, "perim")).toEqual([]);
    expect(searchLibrary("وزره", library, "perim").map((i) => i.id)).toEqual(["i2"]);
    expect(searchLibrary("وزرة", library, "area")).toEqual([]);
    expect(searchLibrary("دهان", library, "walls")).toHaveLength(60);
  });
});

function Host(props: { start: RoomType[]; seen: RoomType[][] }) {
  const [types, setTypes] = useState(props.start);
  return <RoomTypesEditor types={types} library={library} onChange={(l) => { props.seen.push(l); setTypes(l); }} />;
}

describe("room types editor", () => {
  it("adds a type, edits its height and an item, links a library item with Enter, and restores the built-in list", () => {
    const seen: RoomType[][] = [];
    render(<Host start={BUILT_IN_TYPES.slice(0, 1) as RoomType[]} seen={seen} />);
    fireEvent.click(screen.getByText("إضافة نوع"));
    let last = seen.at(-1)!;
    expect(last).toHaveLength(2);
    expect(last[1]).toMatchObject({ h: 3, items: [{ basis: "walls", from: 0 }] });
    expect(last[1].id.startsWith("c:")).toBe(true);
    const height = screen.getByLabelText("ارتفاع الغرفة م");
    fireEvent.blur(height, { target: { value: "٣٫٢" } });
    expect(seen.at(-1)![1].h).toBe(3.2);
    fireEvent.change(screen.getByLabelText("البند"), { target: { value: "دهان جدران" } });
    const search = screen.getByPlaceholderText("ابحث في مكتبة الأسعار…");
    fireEvent.focus(search);
    fireEvent.change(search, { target: { value: "إمولشن" } });
    fireEvent.keyDown(search, { key: "Enter" });
    last = seen.at(-1)!;
    expect(last[1].items[0]).toMatchObject({ name: "دهان جدران", itemId: "i3" });
    fireEvent.click(screen.getByText("إزالة الربط"));
    expect(seen.at(-1)![1].items[0].itemId).toBeUndefined();
    fireEvent.focus(search);
    fireEvent.change(search, { target: { value: "دهان" } });
    expect(within(screen.getByRole("listbox")).getAllByRole("option")).toHaveLength(60);
    fireEvent.keyDown(search, { key: "Escape" });
    expect(screen.queryByRole("listbox")).toBeNull();
    fireEvent.click(screen.getByText("استعد الأنواع الجاهزة"));
    expect(seen.at(-1)!.map((t) => t.id)).toEqual(BUILT_IN_TYPES.map((t) => t.id));
  });
});
