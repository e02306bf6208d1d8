import { describe, expect, it } from "vitest";
import { skipping } from "./skipping";

// A recording stand-in for a 2D context: enough of the surface PDF.js and the filter touch.
function recorder() {
  const calls: string[] = [];
  let t = { a: 1, b: 0, c: 0, d: 1, e: 0, f: 0 };
  const ctx = {
    calls,
    getTransform: () => ({ ...t }),
    setTransform: (a: number, b: number, c: number, d: number, e: number, f: number) => {
      t = { a, b, c, d, e, f };
    },
    translate: (x: number, y: number) => {
      t = { ...t, e: t.e + x * t.a, f: t.f + y * t.d };
    },
    save: () => calls.push("save"),
    restore: () => calls.push("restore"),
    beginPath: () => calls.push("begin"),
    moveTo: (x: number, y: number) => calls.push(`M${x},${y}`),
    lineTo: (x: number, y: number) => calls.push(`L${x},${y}`),
    bezierCurveTo: () => calls.push("C"),
    rect: () => calls.push("rect"),
    closePath: () => calls.push("Z"),
    stroke: () => calls.push("stroke"),
    fill: () => calls.push("fill"),
    fillText: (s: string) => calls.push(`text ${s}`),
    drawImage: () => calls.push("image"),
    lineWidth: 1,
  };
  return ctx;
}

const identity = (x: number, y: number): [number, number] => [x, y];

describe("skipping", () => {
  it("draws nothing when every side is skipped, and only the others when one is", () => {
    const a = recorder();
    const all = skipping(a as unknown as CanvasRenderingContext2D, identity, {
      segs: [{ x0: 0, y0: 0, x1: 10, y1: 0 }, { x0: 10, y0: 0, x1: 10, y1: 10 }, { x0: 10, y0: 10, x1: 0, y1: 0 }],
      textBoxes: [], images: [],
    });
    all.beginPath(); all.moveTo(0, 0); all.lineTo(10, 0); all.lineTo(10, 10); all.closePath(); all.stroke();
    expect(a.calls).not.toContain("stroke");

    const b = recorder();
    const one = skipping(b as unknown as CanvasRenderingContext2D, identity, {
      segs: [{ x0: 10.3, y0: 0.2, x1: 0, y1: 0 }], textBoxes: [], images: [],
    });
    one.beginPath(); one.moveTo(0, 0); one.lineTo(10, 0); one.lineTo(10, 10); one.closePath(); one.stroke();
    const drawn = b.calls.slice(b.calls.indexOf("save"), b.calls.indexOf("stroke") + 1);
    expect(drawn).toEqual(["save", "begin", "M10,0", "L10,10", "L0,0", "stroke"]);
    expect(b.calls.at(-1)).toBe("restore");
    expect(b.calls.filter((c) => c === "stroke")).toHaveLength(1);
  });

  it("maps through the current transform and the page mapper", () => {
    const r = recorder();
    // Device pixels are twice the page units; the drawing is translated by (5, 5) user units.
    const ctx = skipping(r as unknown as CanvasRenderingContext2D, (x, y) => [x / 2, y / 2], {
      segs: [{ x0: 10, y0: 10, x1: 20, y1: 10 }], textBoxes: [{ x0: 0, y0: 0, x1: 4, y1: 4 }], images: [],
    });
    ctx.setTransform(2, 0, 0, 2, 0, 0);
    ctx.translate(5, 5);
    ctx.beginPath(); ctx.moveTo(5, 5); ctx.lineTo(15, 5); ctx.stroke();
    expect(r.calls).not.toContain("stroke");
    ctx.setTransform(1, 0, 0, 1, 0, 0);
    ctx.fillText("A", 2, 2);
    ctx.fillText("B", 50, 50);
    expect(r.calls.filter((c) => c.startsWith("text"))).toEqual(["text B"]);
  });

  it("skips fills of hidden pieces and images matching a listed box", () => {
    const r = recorder();
    const ctx = skipping(r as unknown as CanvasRenderingContext2D, identity, {
      segs: [{ x0: 0, y0: 0, x1: 10, y1: 0 }], textBoxes: [], images: [{ x0: 100, y0: 100, x1: 200, y1: 150 }],
    });
    ctx.beginPath(); ctx.rect(0, 0, 10, 10); ctx.fill();
    ctx.beginPath(); ctx.rect(50, 50, 10, 10); ctx.fill();
    expect(r.calls.filter((c) => c === "fill")).toHaveLength(1);
    ctx.drawImage({} as CanvasImageSource, 101, 99, 100, 51);
    ctx.drawImage({} as CanvasImageSource, 0, 0, 40, 40);
    expect(r.calls.filter((c) => c === "image")).toHaveLength(1);
  });
});
