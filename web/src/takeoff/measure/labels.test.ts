import { describe, expect, it } from "vitest";
import type { Meas } from "../document";
import { DEFAULT_LABELS, labelAt, labelPoint, layoutLabels, moveLabel, readLabelOptions } from "./labels";
import type { P } from "./snap";

const rect = (x: number, y: number, w: number, h: number): P[] => [[x, y], [x + w, y], [x + w, y + h], [x, y + h]];
const sheet = { width: 1000, height: 1000 };

describe("area labels", () => {
  it("sit inside the shape, clear of a hole in its middle", () => {
    const spot = labelPoint(rect(0, 0, 400, 300), [rect(150, 100, 100, 100)])!;
    expect(spot.at[0] > 0 && spot.at[0] < 400 && spot.at[1] > 0 && spot.at[1] < 300).toBe(true);
    expect(spot.at[0] > 150 && spot.at[0] < 250 && spot.at[1] > 100 && spot.at[1] < 200).toBe(false);
  });

  it("show the name, the room and the area less the subtracted shapes, or the written area", () => {
    const m: Meas = { id: "a", name: "أرضيات", kind: "area", areas: [{ page: 1, poly: rect(0, 0, 400, 300), name: "صالة" }, { page: 1, poly: rect(0, 0, 100, 100), sub: true }, { page: 1, poly: rect(500, 0, 400, 300), printed: 9.5 }] };
    const ls = layoutLabels([m], 1, { opts: { ...DEFAULT_LABELS, perim: true }, sheet, mpp: 0.01 });
    expect(ls.map((l) => l.lines)).toEqual([["أرضيات · صالة", "11.00 م²", "14.00 م"], ["أرضيات", "9.50 م²", "14.00 م"]]);
    expect(ls[0]!.size).toBeCloseTo(8);
  });

  it("drop lines in a narrow room, and leave a label out when even the area does not fit", () => {
    const narrow: Meas = { id: "n", name: "ممر الخدمة الطويل جداً", kind: "area", areas: [{ page: 1, poly: rect(0, 0, 60, 300) }] };
    expect(layoutLabels([narrow], 1, { opts: DEFAULT_LABELS, sheet, mpp: 0.01 })[0]!.lines).toEqual(["1.80 م²"]);
    const tiny: Meas = { id: "t", name: "x", kind: "area", areas: [{ page: 1, poly: rect(0, 0, 5, 5) }] };
    expect(layoutLabels([tiny], 1, { opts: DEFAULT_LABELS, sheet, mpp: 0.01 })).toEqual([]);
  });

  it("reads stored options, falling back on the defaults", () => {
    expect(readLabelOptions('{"perim":true,"size":"l","pct":150}')).toMatchObject({ perim: true, size: "l", pct: 150, name: true });
    expect(readLabelOptions("{bad")).toEqual(DEFAULT_LABELS);
  });
});

describe("a dragged label", () => {
  it("is found under the pointer, stores its offset on its own shape and is laid out there, unmoved by others", () => {
    const meas: Meas[] = [{ id: "a", kind: "area", name: "صالة", areas: [{ page: 2, poly: rect(0, 0, 10, 10) }, { page: 1, poly: rect(0, 0, 400, 300) }] }];
    const input = { opts: DEFAULT_LABELS, sheet, mpp: 0.01 };
    const [l] = layoutLabels(meas, 1, input);
    expect(labelAt([l!], l!.at)).toBe(l);
    expect(labelAt([l!], [l!.box![2] + 1, l!.at[1]])).toBeNull();
    const moved = moveLabel(meas, l!, [l!.at[0] + 50, l!.at[1] - 20]);
    const areas = moved[0]!.areas as Record<string, unknown>[];
    expect(areas[0]!.lbl).toBeUndefined();
    expect(areas[1]!.lbl).toEqual([Math.round((l!.at[0] + 50 - l!.spot![0]) * 100) / 100, Math.round((l!.at[1] - 20 - l!.spot![1]) * 100) / 100]);
    const [again] = layoutLabels(moved, 1, input);
    expect(again!.at[0]).toBeCloseTo(l!.at[0] + 50, 1);
    expect(again!.at[1]).toBeCloseTo(l!.at[1] - 20, 1);
  });
});
