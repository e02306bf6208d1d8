// The take-off drawn over a sheet, in the sheet's points, on a canvas that the caller has scaled:
// shapes in the item colours, counted positions with their markers, dimensions, the item key and the
// header label. The export and its preview share this drawing.
import { metresPerPoint, round2, type Point } from "../document";
import { centroid, type ExportItem } from "./items";
import { keyMeasure, type KeyMeasure, type Rect } from "./pdfLayout";

export interface MarkStyle {
  lineWeight: number;
  textFactor: number;
  shade: boolean;
  shadeOpacity: number;
  numbers: boolean;
  /** White over the drawing, 0-0.85. */
  fade: number;
}

export interface Dim { page: number; kind: string; a: Point; b: Point; c: Point }

type Ctx = CanvasRenderingContext2D;

function path(ctx: Ctx, pts: readonly Point[], closed: boolean): void {
  ctx.beginPath();
  pts.forEach((p, i) => (i === 0 ? ctx.moveTo(p[0], p[1]) : ctx.lineTo(p[0], p[1])));
  if (closed) ctx.closePath();
}

export function marker(ctx: Ctx, mk: string, cx: number, cy: number, half: number): void {
  ctx.beginPath();
  if (mk === "ci") ctx.arc(cx, cy, half, 0, Math.PI * 2);
  else if (mk === "tr") {
    const r = 1.2 * half;
    ctx.moveTo(cx, cy - r);
    ctx.lineTo(cx + r * 0.866, cy + r / 2);
    ctx.lineTo(cx - r * 0.866, cy + r / 2);
    ctx.closePath();
  } else if (mk === "di") {
    const r = 1.25 * half;
    ctx.moveTo(cx, cy - r);
    ctx.lineTo(cx + r, cy);
    ctx.lineTo(cx, cy + r);
    ctx.lineTo(cx - r, cy);
    ctx.closePath();
  } else if (mk === "x") {
    ctx.moveTo(cx - half, cy - half);
    ctx.lineTo(cx + half, cy + half);
    ctx.moveTo(cx - half, cy + half);
    ctx.lineTo(cx + half, cy - half);
  } else ctx.rect(cx - half, cy - half, 2 * half, 2 * half);
}

const MARKER_SIZE: Record<string, number> = { s: 0.6, m: 1, l: 1.6 };

/** One sheet's marks; `w` is the base line width: the larger page side / 900 × the line weight. */
export function drawMarks(ctx: Ctx, items: readonly ExportItem[], page: number, sheet: { w: number; h: number; scale: number | null; dims: readonly Dim[] }, s: MarkStyle): void {
  const w = (Math.max(sheet.w, sheet.h) / 900) * s.lineWeight;
  if (s.fade > 0) {
    ctx.save();
    ctx.globalAlpha = Math.min(0.85, s.fade);
    ctx.fillStyle = "#ffffff";
    ctx.fillRect(0, 0, sheet.w, sheet.h);
    ctx.restore();
  }
  for (const it of items) {
    ctx.save();
    ctx.strokeStyle = it.color;
    ctx.fillStyle = it.color;
    for (const a of it.areas.filter((x) => x.page === page)) {
      path(ctx, a.poly, true);
      if (a.sub) {
        ctx.save();
        ctx.fillStyle = "#ffffff";
        ctx.fill();
        ctx.setLineDash([4 * w, 3 * w]);
        ctx.lineWidth = w;
        ctx.stroke();
        ctx.restore();
        continue;
      }
      if (s.shade) {
        ctx.globalAlpha = s.shadeOpacity;
        ctx.fill();
        ctx.globalAlpha = 1;
      }
      ctx.lineWidth = w;
      ctx.stroke();
      if (a.name || it.name) {
        const [x, y] = centroid(a.poly);
        ctx.font = `bold ${(Math.max(sheet.w, sheet.h) / 120) * s.textFactor}px sans-serif`;
        ctx.textAlign = "center";
        ctx.textBaseline = "middle";
        ctx.fillText(a.name || it.name, x, y);
      }
    }
    for (const l of it.lines.filter((x) => x.page === page)) {
      path(ctx, l.pts, false);
      ctx.lineWidth = 2 * w;
      ctx.stroke();
    }
    const hits = it.hits.filter((x) => x.page === page);
    hits.forEach((h, i) => {
      const bw = h.box[2] - h.box[0], bh = h.box[3] - h.box[1];
      const half = (Math.min(bw, bh) / 2) * (MARKER_SIZE[it.mks] ?? 1);
      marker(ctx, it.mk, h.cx, h.cy, half);
      if (it.mk === "x") {
        ctx.lineWidth = 2 * w;
        ctx.stroke();
      } else {
        ctx.globalAlpha = 0.85 * s.shadeOpacity;
        ctx.fill();
        ctx.globalAlpha = 1;
        ctx.lineWidth = w;
        ctx.stroke();
      }
      if (!it.code && s.numbers) {
        const size = Math.max(2, 0.42 * Math.min(bw, bh)) * s.textFactor;
        ctx.font = `bold ${size}px sans-serif`;
        ctx.textAlign = "left";
        ctx.textBaseline = "bottom";
        ctx.fillText(String(i + 1), h.box[2], h.box[1]);
      }
    });
    ctx.restore();
  }
  if (sheet.scale) {
    const m = metresPerPoint(sheet.scale);
    ctx.save();
    ctx.strokeStyle = "#1f2937";
    ctx.fillStyle = "#1f2937";
    ctx.lineWidth = 0.8 * w;
    for (const d of sheet.dims.filter((x) => x.page === page && x.kind === "lin")) {
      path(ctx, [d.a, d.b], false);
      ctx.stroke();
      const len = round2(Math.hypot(d.b[0] - d.a[0], d.b[1] - d.a[1]) * m);
      let ang = Math.atan2(d.b[1] - d.a[1], d.b[0] - d.a[0]);
      // kept upright
      if (ang > Math.PI / 2) ang -= Math.PI;
      if (ang < -Math.PI / 2) ang += Math.PI;
      ctx.save();
      ctx.translate((d.a[0] + d.b[0]) / 2, (d.a[1] + d.b[1]) / 2);
      ctx.rotate(ang);
      ctx.font = `bold ${(Math.max(sheet.w, sheet.h) / 140) * s.textFactor}px sans-serif`;
      ctx.textAlign = "center";
      ctx.textBaseline = "bottom";
      ctx.fillText(`${len} م`, 0, -w);
      ctx.restore();
    }
    ctx.restore();
  }
}

export interface KeyRow { item: ExportItem; text: string }

/** One key row per item drawn on the sheet: code " · ", description or name, ": " quantity and unit. */
export function keyRows(items: readonly ExportItem[], page: number, quantities: boolean, unitText: (u: string) => string): KeyRow[] {
  return items
    .filter((it) => it.hits.some((h) => h.page === page) || it.areas.some((a) => a.page === page) || it.lines.some((l) => l.page === page))
    .map((it) => {
      const q = it.kind === "count" ? it.hits.filter((h) => h.page === page).length : it.qty;
      const head = `${it.code ? `${it.code} · ` : ""}${it.desc || it.name}`;
      return { item: it, text: quantities ? `${head}: ${q} ${unitText(it.unit)}` : head };
    });
}

/** The key's measures for these rows on this page, measuring texts with the context's font. */
export function measureKey(ctx: Ctx, rows: readonly KeyRow[], pageW: number, pageH: number, textFactor: number, forceSide: boolean): KeyMeasure {
  ctx.save();
  ctx.font = "1px sans-serif";
  const widest = rows.reduce((m, r) => Math.max(m, ctx.measureText(r.text).width), 0);
  ctx.restore();
  return keyMeasure(rows.length, widest + 1.2, pageW, pageH, textFactor, forceSide);
}

/** The key drawn at its place: a white box in a corner, or columns in the side margin. */
export function drawKey(ctx: Ctx, rows: readonly KeyRow[], km: KeyMeasure, at: Rect, rtl: boolean): void {
  const { size, rowH } = km;
  ctx.save();
  if (!km.side) {
    ctx.globalAlpha = 0.92;
    ctx.fillStyle = "#ffffff";
    ctx.fillRect(at.x, at.y, at.w, at.h);
    ctx.globalAlpha = 1;
    ctx.strokeStyle = "#9ca3af";
    ctx.lineWidth = size / 10;
    ctx.strokeRect(at.x, at.y, at.w, at.h);
  } else {
    ctx.strokeStyle = "#9ca3af";
    ctx.lineWidth = size / 10;
    const lineX = rtl ? at.x + at.w : at.x;
    ctx.beginPath();
    ctx.moveTo(lineX, at.y);
    ctx.lineTo(lineX, at.y + at.h);
    ctx.stroke();
  }
  ctx.font = `${size}px sans-serif`;
  ctx.textBaseline = "middle";
  rows.forEach((r, i) => {
    const col = km.side ? Math.floor(i / km.perColumn) : 0;
    const row = km.side ? i % km.perColumn : i;
    const colX = rtl ? at.x + at.w - (col + 1) * km.width - (km.side ? size : 0) : at.x + col * km.width + (km.side ? size : 0);
    const y = at.y + size / 2 + row * rowH + rowH / 2;
    const mx = rtl ? colX + km.width - size : colX + size;
    ctx.fillStyle = r.item.color;
    ctx.strokeStyle = r.item.color;
    if (r.item.mk === "sq") ctx.fillRect(mx - size * 0.4, y - size * 0.4, size * 0.8, size * 0.8);
    else {
      marker(ctx, r.item.mk, mx, y, size * 0.4);
      if (r.item.mk === "x") {
        ctx.lineWidth = size / 6;
        ctx.stroke();
      } else ctx.fill();
    }
    ctx.fillStyle = "#111827";
    ctx.textAlign = rtl ? "right" : "left";
    ctx.fillText(r.text, rtl ? mx - size : mx + size, y);
  });
  ctx.restore();
}

/** The header label: project, sheet title and date in a white box at the bottom. */
export function drawHeader(ctx: Ctx, text: string, pageW: number, pageH: number, textFactor: number, rtl: boolean): void {
  const size = (Math.max(pageW, pageH) / 120) * textFactor;
  ctx.save();
  ctx.font = `${size}px sans-serif`;
  const tw = ctx.measureText(text).width;
  const bw = tw + size, bh = size * 1.6;
  const x = rtl ? pageW - bw - size : size, y = pageH - bh - size;
  ctx.globalAlpha = 0.92;
  ctx.fillStyle = "#ffffff";
  ctx.fillRect(x, y, bw, bh);
  ctx.globalAlpha = 1;
  ctx.fillStyle = "#111827";
  ctx.textBaseline = "middle";
  ctx.textAlign = "left";
  ctx.fillText(text, x + size / 2, y + bh / 2);
  ctx.restore();
}
