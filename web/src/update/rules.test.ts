import { describe, expect, it } from "vitest";
import type { ReleaseStatus } from "../shell/api";
import { installationFailed, isImportant, noticeKind, notesPreview, progressOf, versionDistance } from "./rules";

const NOW = Date.parse("2026-12-31T10:00:00Z");
const DAY = 86_400_000;

function status(patch: Partial<ReleaseStatus> = {}): ReleaseStatus {
  return {
    current: "0.15.224", latest: "0.15.225", min_supported: null, notes_ar: "إصلاحات", notes_en: null,
    released_at: null, update_available: true, unsupported: false, download_ready: true, ...patch,
  };
}

describe("version distance and importance", () => {
  it.each([
    ["0.15.224", "0.15.225", 1],
    ["0.15.224", "0.15.229", 5],
    ["0.15.224", "0.16.0", 99],
    ["0.15.224", "1.0.0", 99],
    ["0.15.224", "0.14.300", 0],
    ["0.15.224", "0.15.200", 0],
    ["0.15.224", "0.15", 0],
    ["0.15.224", "0.15.x", 0],
  ])("%s to %s is %i", (c, l, d) => expect(versionDistance(c, l)).toBe(d));

  it("important: far behind, or released more than a week ago", () => {
    expect(isImportant(status({ latest: "0.16.0" }), NOW)).toBe(true);
    expect(isImportant(status({ latest: "0.15.227", released_at: new Date(NOW - 8 * DAY).toISOString() }), NOW)).toBe(true);
    expect(isImportant(status({ latest: "0.15.227", released_at: new Date(NOW - 6 * DAY).toISOString() }), NOW)).toBe(false);
    expect(isImportant(status({ latest: "0.15.227", released_at: "not a date" }), NOW)).toBe(false);
    expect(isImportant(status({ latest: "0.16.0", update_available: false }), NOW)).toBe(false);
  });
});

describe("which notice shows", () => {
  const base = { dismissed: null, phase: "idle" as const, lastFailed: false };
  it("banner for important or unsupported releases, pill for the others, nothing without an update", () => {
    expect(noticeKind({ ...base, status: status({ latest: "0.16.0" }) }, NOW)).toBe("banner");
    expect(noticeKind({ ...base, status: status() }, NOW)).toBe("pill");
    expect(noticeKind({ ...base, status: status({ unsupported: true, update_available: false }) }, NOW)).toBe("banner");
    expect(noticeKind({ ...base, status: status({ update_available: false }) }, NOW)).toBeNull();
    expect(noticeKind({ ...base, status: status({ latest: null }) }, NOW)).toBeNull();
    expect(noticeKind({ ...base, status: null }, NOW)).toBeNull();
  });

  it("putting a version off hides it until a newer one; an unsupported version cannot be put off", () => {
    expect(noticeKind({ ...base, dismissed: "0.15.225", status: status() }, NOW)).toBeNull();
    expect(noticeKind({ ...base, dismissed: "0.15.225", status: status({ latest: "0.15.226" }) }, NOW)).toBe("pill");
    expect(noticeKind({ ...base, dismissed: "0.15.225", status: status({ unsupported: true }) }, NOW)).toBe("banner");
    expect(noticeKind({ ...base, dismissed: "0.15.225", lastFailed: true, status: status() }, NOW)).toBe("pill");
    expect(noticeKind({ ...base, dismissed: "0.15.225", phase: "download", status: status() }, NOW)).toBe("pill");
  });
});

describe("notes, progress and the last result", () => {
  it("preview keeps two lines and cuts long text at 157 characters", () => {
    expect(notesPreview(" سطر أول \n\nسطر ثان\nسطر ثالث")).toEqual({ text: "سطر أول سطر ثان", shortened: true });
    expect(notesPreview("قصير")).toEqual({ text: "قصير", shortened: false });
    const long = notesPreview("أ".repeat(200));
    expect(long.text).toBe("أ".repeat(157) + "…");
    expect(long.shortened).toBe(true);
    expect(notesPreview("أ".repeat(160)).shortened).toBe(false);
  });

  it("progress in whole percent and MiB; unknown totals have neither", () => {
    expect(progressOf(524_288, 1_048_576 * 4)).toEqual({ percent: 12, sizes: "0 / 4" });
    expect(progressOf(1_048_576 * 4, 1_048_576 * 4)).toEqual({ percent: 100, sizes: "4 / 4" });
    expect(progressOf(5_000_000, 4_000_000).percent).toBe(100);
    expect(progressOf(5_000_000, null)).toEqual({ percent: null, sizes: null });
  });

  it("only none and \"0\" are successful installations", () => {
    expect(installationFailed(null)).toBe(false);
    expect(installationFailed("0")).toBe(false);
    for (const r of ["1", "3010", "-9", "launch"]) expect(installationFailed(r)).toBe(true);
  });
});
