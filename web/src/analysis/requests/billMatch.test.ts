import { describe, expect, it } from "vitest";
import { matchBatch, type SentRow } from "./billMatch";

const rows: SentRow[] = [
  { code: "1.1", description: "حفر أساسات" },
  { code: "1.2", description: "ردم  بتربة نظيفة" },
  { code: "", description: "دهان حوائط" },
  { code: "", description: "دهان حوائط" },
];
const item = (code: string, description: string) => ({ proposed: { code, description, spec: "", unit: "", qty: null } });

describe("a bill batch's items matched back to its rows", () => {
  it.each([
    ["by code, whatever the order", [item("1.2", "x"), item("1.1", "y")], [1, 0]],
    ["by the row's words, spaces and marks aside", [item("", "ردم بتربة نظيفة"), item("9", "حَفر أساسات")], [1, 0]],
    ["a code given twice is no one's; the words then decide", [item("", "دهان حوائط")], [null]],
    ["one item a row: each unmatched item takes its own place", [item("", "a"), item("", "b"), item("", "c"), item("", "d")], [0, 1, 2, 3]],
    ["a row is taken once: a later item repeating its code falls to its place", [item("1.1", "a"), item("1.1", "b"), item("", "c"), item("", "d")], [0, 1, 2, 3]],
    ["fewer items than rows and no clue: unmatched", [item("", "شيء آخر")], [null]],
  ] as const)("%s", (_what, items, expected) => {
    expect(matchBatch(rows, items)).toEqual(expected);
  });
});
