import { describe, expect, it } from "vitest";
import { answeredRooms, cropAround, cropTexts, encodeJpeg, roomAtPoint, snapAnswered } from "./online";

const M100 = ((25.4 / 72) * 100) / 1000;

describe("the online room reading", () => {
  it("crops 16 m around the click, at most the page, kept on the page", () => {
    const side = 16 / M100; // 453.5 points
    expect(cropAround([600, 400], 100, 1190, 842)).toEqual({ x0: 600 - side / 2, y0: 400 - side / 2, side });
    expect(cropAround([10, 10], 100, 1190, 842)).toEqual({ x0: 0, y0: 0, side });
    // At 1:5 16 m is more than the page: the crop is the page's larger side, centred.
    const big = cropAround([10, 10], 5, 1190, 842);
    expect(big.side).toBe(1190);
    expect(big.x0).toBe(0);
    expect(big.y0).toBe((842 - 1190) / 2);
  });

  it("sends the crop's texts as fractions, cut and capped, and lowers the JPEG quality while too long", () => {
    const crop = { x0: 100, y0: 100, side: 200 };
    const texts = [{ s: " BEDROOM ", x: 150, y: 120 }, { s: "A", x: 150, y: 120 }, { s: "OUT", x: 50, y: 50 }, { s: "x".repeat(60), x: 300, y: 300 }];
    expect(cropTexts(texts, crop)).toEqual([{ s: "BEDROOM", x: 0.25, y: 0.1 }, { s: "x".repeat(40), x: 1, y: 1 }]);
    expect(cropTexts(Array.from({ length: 400 }, () => ({ s: "ROOM", x: 150, y: 150 })), crop)).toHaveLength(300);
    const tried: number[] = [];
    expect(encodeJpeg((q) => (tried.push(q), q > 0.6 ? "x".repeat(4_000_000) : "ok"))).toBe("ok");
    expect(tried).toEqual([0.85, 0.7, 0.55]);
    expect(encodeJpeg(() => "x".repeat(4_000_000))).toBeNull();
  });

  it("maps the answered rooms back to the sheet and takes the first holding the click", () => {
    const crop = { x0: 100, y0: 100, side: 200 };
    const answer = { rooms: [{ name: "  KITCHEN ", poly: [[0, 0], [0.5, 0], [0.5, 0.5], [0, 0.5]] }, { poly: [[0, 0], [1, 1]] }, { name: 3, polygon: [[0.5, 0], [1, 0], [1, 1], [0.5, 1]] }, "junk"] };
    const rooms = answeredRooms(answer, crop);
    expect(rooms).toEqual([
      { name: "KITCHEN", poly: [[100, 100], [200, 100], [200, 200], [100, 200]] },
      { name: "", poly: [[200, 100], [300, 100], [300, 300], [200, 300]] },
    ]);
    expect(roomAtPoint(rooms, [250, 250])?.poly[0]).toEqual([200, 100]);
    expect(roomAtPoint(rooms, [50, 50])).toBeNull();
    expect(answeredRooms(null, crop)).toEqual([]);
  });

  it("snaps an answered outline to the drawn walls within the tolerance", () => {
    const lines = [{ x0: 0, y0: 0, x1: 200, y1: 0, w: 1 }, { x0: 200, y0: 0, x1: 200, y1: 200, w: 1 }, { x0: 200, y0: 200, x1: 0, y1: 200, w: 1 }, { x0: 0, y0: 200, x1: 0, y1: 0, w: 1 }];
    const r = snapAnswered([[4, 3], [197, 5], [196, 198], [3, 195]], lines, 10);
    expect(r.edges).toBe(4);
    expect(r.snapped).toBe(4);
    for (const [x, y] of r.poly) {
      expect(Math.min(Math.abs(x), Math.abs(x - 200))).toBeLessThan(1);
      expect(Math.min(Math.abs(y), Math.abs(y - 200))).toBeLessThan(1);
    }
  });
});
