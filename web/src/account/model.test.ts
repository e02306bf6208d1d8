import { describe, expect, it } from "vitest";
import { paragraphsOf, profileKeyOf, referencedDropped, relativeTime, statusOf, termsTextOf } from "./model";

describe("profile key", () => {
  it.each([
    ["blank and slash become underscores", { owner: { id: "a b/c" } }, "a_b_c"],
    ["80 characters are cut to 64", { owner: { id: "x".repeat(80) } }, "x".repeat(64)],
    ["a numeric id is written as text", { owner: { id: 1234 } }, "1234"],
    ["non-ASCII letters are replaced", { owner: { id: "حساب-1" } }, "____-1"],
    ["no owner id gives the guest key", { owner: {} }, "guest"],
    ["no account gives the guest key", null, "guest"],
    ["a flat account uses its own id", { id: "u_7" }, "u_7"],
  ])("%s", (_name, account, key) => {
    expect(profileKeyOf(account as never)).toBe(key);
  });
});

describe("status answer", () => {
  it("keeps only members of the right kind", () => {
    expect(statusOf({ logged_in: false, message: "انتهت الجلسة" })).toEqual({ logged_in: false, message: "انتهت الجلسة" });
    expect(statusOf({ logged_in: true, offline: true, account: null })).toEqual({ logged_in: true, offline: true });
    expect(statusOf("<b>x</b>")).toEqual({ logged_in: false });
  });
});

describe("terms text", () => {
  it("splits a section at every run of two or more line breaks", () => {
    expect(paragraphsOf("one\n\ntwo\n\n\nthree")).toEqual(["one", "two", "three"]);
    expect(paragraphsOf("line\nsame paragraph")).toEqual(["line\nsame paragraph"]);
  });

  it("an answer without sections or version falls back", () => {
    expect(termsTextOf({ title: "t", version: "3" })).toBeNull();
    expect(termsTextOf({ title: "t", sections: [] })).toBeNull();
    expect(termsTextOf(null)).toBeNull();
    expect(termsTextOf({ title: "t", version: 3, sections: [{ text: "a\n\nb" }, "junk"] })).toEqual({
      title: "t", version: "3", date: "", summary: [], sections: [{ title: "", paragraphs: ["a", "b"] }],
    });
  });
});

describe("relative time", () => {
  const now = Date.parse("2026-06-10T12:00:00Z");
  const ago = (ms: number) => new Date(now - ms).toISOString();
  const H = 3_600_000;
  it.each([
    ["under an hour", ago(59 * 60_000), "قبل لحظات"],
    ["five hours", ago(5 * H + 10), "قبل 5 ساعات"],
    ["a day and a half", ago(36 * H), "أمس"],
    ["ten days", ago(240 * H), "قبل 10 أيام"],
    ["unreadable", "not a time", ""],
  ])("%s", (_n, at, want) => {
    expect(relativeTime(at, now)).toBe(want);
  });

  it("sixty days and more give the date", () => {
    const text = relativeTime(ago(61 * 24 * H), now);
    expect(text).not.toBe("");
    expect(text).not.toContain("قبل");
  });
});

it("finds the dropped-file ids the company data refers to", () => {
  const text = JSON.stringify({ a: "C:\\data\\dropped\\0123456789ABCDEF\\plan.pdf", b: "/x/dropped/fedcba9876543210/y", c: "dropped/123" });
  expect(referencedDropped(text).sort()).toEqual(["0123456789abcdef", "fedcba9876543210"]);
});
