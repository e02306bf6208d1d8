// How counted positions are drawn: the item's marker shape and size about each symbol box, and the
// item's code over each counted position when the code option is on.
import { textKey, translate } from "../../i18n";
import type { Meas } from "../document";

export type MarkerShape = "square" | "circle" | "triangle" | "diamond" | "cross";
export type MarkerSize = "s" | "m" | "l";

export const MARKER_SHAPES: ReadonlyArray<[MarkerShape, string]> = [
  ["square", textKey("مربع")], ["circle", textKey("دائرة")], ["triangle", textKey("مثلث")], ["diamond", textKey("معيّن")], ["cross", textKey("علامة ×")],
];
export const MARKER_SIZES: ReadonlyArray<[MarkerSize, string]> = [["s", textKey("صغير")], ["m", textKey("متوسط")], ["l", textKey("كبير")]];
const FACTOR: Record<MarkerSize, number> = { s: 0.6, m: 1, l: 1.6 };

export const CODES_KEY = "brs-tk-codes";

export const markerOf = (m: Meas): { shape: MarkerShape; size: MarkerSize } => ({
  shape: MARKER_SHAPES.some(([k]) => k === m.mk) ? (m.mk as MarkerShape) : "square",
  size: m.mks === "s" || m.mks === "l" ? m.mks : "m",
});

/** The marker's outline about a box [x0, y0, x1, y1], with the four corners of a turned symbol. */
export function Marker({ item, box, quad }: { item: Meas; box: readonly number[]; quad?: readonly number[] }) {
  const { shape, size } = markerOf(item);
  const f = FACTOR[size];
  const cx = (box[0]! + box[2]!) / 2, cy = (box[1]! + box[3]!) / 2;
  const hw = ((box[2]! - box[0]!) / 2) * f, hh = ((box[3]! - box[1]!) / 2) * f;
  if (shape === "square" && quad && quad.length === 8) {
    return <polygon points={[0, 2, 4, 6].map((k) => `${cx + (quad[k]! - cx) * f},${cy + (quad[k + 1]! - cy) * f}`).join(" ")} />;
  }
  if (shape === "circle") return <circle cx={cx} cy={cy} r={Math.max(hw, hh)} />;
  if (shape === "triangle") return <polygon points={`${cx},${cy - hh} ${cx + hw},${cy + hh} ${cx - hw},${cy + hh}`} />;
  if (shape === "diamond") return <polygon points={`${cx},${cy - hh} ${cx + hw},${cy} ${cx},${cy + hh} ${cx - hw},${cy}`} />;
  if (shape === "cross") return <path d={`M${cx - hw} ${cy - hh}L${cx + hw} ${cy + hh}M${cx + hw} ${cy - hh}L${cx - hw} ${cy + hh}`} />;
  return <rect x={cx - hw} y={cy - hh} width={2 * hw} height={2 * hh} />;
}

/** The marker's shape and size for the chosen count item. */
export function MarkerChoice({ item, onSet }: { item: Meas; onSet: (m: Meas) => void }) {
  const { shape, size } = markerOf(item);
  return (
    <>
      <label>
        {translate("شكل العلامة")}{" "}
        <select value={shape} onChange={(e) => onSet({ ...item, mk: e.target.value })} data-testid="tk-marker-shape">
          {MARKER_SHAPES.map(([k, l]) => <option key={k} value={k}>{translate(l)}</option>)}
        </select>
      </label>
      <label>
        {translate("حجم العلامة")}{" "}
        <select value={size} onChange={(e) => onSet({ ...item, mks: e.target.value })}>
          {MARKER_SIZES.map(([k, l]) => <option key={k} value={k}>{translate(l)}</option>)}
        </select>
      </label>
    </>
  );
}
