import { describe, expect, it } from "vitest";
import { revisionOf } from "./revision";

describe("revision from a file name", () => {
  it.each<[string, number | null]>([
    ["BOQ rev2.xlsx", 2], ["BOQ_Rev-03.xlsx", 3], ["BOQ revision 4.xlsx", 4], ["Tender BOQ V5.xlsx", 5], ["boq_r1.xlsx", 1],
    ["BOQ Rev B.xlsx", 2], ["BOQ ver.c.xlsx", 3], ["BOQ v b.xlsx", null], ["BOQ R A.xlsx", null],
    ["BOQ rev٣.xlsx", 3], ["jadwal nosakh.xlsx", null], ["revised BOQ.xlsx", null], ["river.xlsx", null], ["BOQ 2024.xlsx", null],
    ["جدول الكميات - نسخة 2.xlsx", 2], ["جدول الكميات التعديل رقم 3.xlsx", 3], ["جدول الكميات مراجعة.xlsx", 1], ["جدول الكميات الإصدار ٤.xlsx", 4],
    ["جدول الكميات معدل.xlsx", 1], ["جدول الكميات المعدلة.xlsx", null], ["جدول معدّلة.xlsx", 1], ["معدلات الأسعار.xlsx", null],
    ["boq rev1 rev2.xlsx", 2],
  ])("%s → %s", (name, want) => {
    expect(revisionOf(name)).toBe(want);
  });
});
