// Pages of paper-space layouts: each layout's main viewports drawn through their view transforms, clipped to their
// frames, at the scale the sheet states.
import type { Geometry } from "./geometry";
import { num, type Drawing, type Ent } from "./parse";
import { STANDARD, type Group, type Page } from "./pages";

const PT_PER_M = 72 / 0.0254;
const MARGIN = 18;

interface Viewport { cx: number; cy: number; w: number; h: number; id: number; m: number[]; frozen: Set<string>; denom: number }

type Mx = number[];
const mul = (m: Mx, n: Mx): Mx => [
  m[0] * n[0] + m[2] * n[1], m[1] * n[0] + m[3] * n[1], m[0] * n[2] + m[2] * n[3], m[1] * n[2] + m[3] * n[3],
  m[0] * n[4] + m[2] * n[5] + m[4], m[1] * n[4] + m[3] * n[5] + m[5],
];

const near = (a: number, b: number) => Math.abs(a - b) <= 0.02 * b;
const snap = (v: number) => STANDARD.find((s) => near(v, s)) ?? null;

function viewport(e: Ent, d: Drawing, unitM: number, paperM: number): Viewport | null {
  const w = num(e, 40), h = num(e, 41), vh = num(e, 45);
  if (!(w > 0 && h > 0 && vh > 0) || num(e, 68, 1) === 0) return null;
  const s = h / vh; // paper units per model unit
  const tw = (num(e, 51) * Math.PI) / 180, c = Math.cos(tw), sn = Math.sin(tw);
  // the view centre is given in the view's own frame around the target
  const vx = num(e, 12), vy = num(e, 22);
  const mx = num(e, 17) + c * vx + sn * vy, my = num(e, 27) - sn * vx + c * vy;
  const m = mul([s * c, s * sn, -s * sn, s * c, num(e, 10), num(e, 20)], [1, 0, 0, 1, -mx, -my]);
  const frozen = new Set<string>();
  for (let i = e.p0; i < e.p1; i++) {
    const code = e.t.code[i];
    if (code === 331 || code === 341) {
      const n = d.layerByHandle.get(e.t.value(i));
      if (n) frozen.add(n);
    }
  }
  return { cx: num(e, 10), cy: num(e, 20), w, h, id: num(e, 69, -1), m, frozen, denom: (vh * unitM) / (h * paperM) };
}

// A scale written on the sheet: "1:100" or "1/50"; texts that name the scale come first.
function sheetScales(texts: string[]): number[] {
  const named = texts.filter((t) => /scale|مقياس/i.test(t));
  const out: number[] = [];
  for (const t of [...named, ...texts]) {
    for (const m of t.matchAll(/(?:^|[^\d.])1\s*[:/]\s*(\d{1,5})(?!\d)/g)) out.push(Number(m[1]));
  }
  return out;
}

export function layoutPages(d: Drawing, g: Geometry, unitM: number): Page[] {
  const modelSegs = g.n, modelTexts = g.texts.length;
  const sheets: { name: string; page: Page; vps: Viewport[]; main: Viewport[]; scale: number | null; ratio: number }[] = [];
  let top = d.entities.length;
  for (const lay of d.layouts) {
    const bname = d.recordName.get(lay.record) ?? "";
    if (!lay.name || /^model$/i.test(lay.name) || /^\*model_space$/i.test(bname)) continue;
    const ents = /^\*paper_space$/i.test(bname) ? d.entities.filter((e) => e.paper) : d.blocks.get(bname)?.ents ?? [];
    const vpEnts = ents.filter((e) => e.type === "VIEWPORT");
    if (!vpEnts.length) continue;
    // the sheet's extent, in its own units
    const drawn = g.drawPaper(ents, top);
    top += ents.length;
    let x0 = Infinity, y0 = Infinity, x1 = -Infinity, y1 = -Infinity;
    const ext = (x: number, y: number) => { x0 = Math.min(x0, x); y0 = Math.min(y0, y); x1 = Math.max(x1, x); y1 = Math.max(y1, y); };
    for (let i = drawn.segs[0]; i < drawn.segs[1]; i++) { ext(g.segs[4 * i], g.segs[4 * i + 1]); ext(g.segs[4 * i + 2], g.segs[4 * i + 3]); }
    for (const e of vpEnts) {
      const w = num(e, 40) / 2, h = num(e, 41) / 2;
      if (num(e, 69, -1) !== 1) { ext(num(e, 10) - w, num(e, 20) - h); ext(num(e, 10) + w, num(e, 20) + h); }
    }
    if (!Number.isFinite(x0) || x1 <= x0 || y1 <= y0) continue;
    const paperM = Math.max(x1 - x0, y1 - y0) * unitM > 3 ? 0.001 : unitM; // a sheet is never metres wide: paper in millimetres
    const vps = vpEnts.map((e) => viewport(e, d, unitM, paperM)).filter((v): v is Viewport => !!v);
    const withIds = vps.some((v) => v.id >= 1);
    const inside = (a: Viewport, b: Viewport) => Math.abs(b.cx - a.cx) + b.w / 2 <= a.w / 2 && Math.abs(b.cy - a.cy) + b.h / 2 <= a.h / 2;
    const main = withIds ? vps.filter((v) => v.id > 1) : vps.filter((v) => vps.filter((o) => o !== v && inside(v, o)).length < 2);
    if (!main.length) continue;
    main.sort((a, b) => b.w * b.h - a.w * a.h);
    const texts: string[] = [];
    for (let i = drawn.texts[0]; i < drawn.texts[1]; i++) texts.push(g.texts[i].lines.join(" "));
    const written = sheetScales(texts).find((s) => main.some((v) => near(v.denom, s)));
    const k = paperM * PT_PER_M;
    const pm: Mx = [k, 0, 0, k, MARGIN - x0 * k, MARGIN - y0 * k];
    const width = (x1 - x0) * k + 2 * MARGIN, height = (y1 - y0) * k + 2 * MARGIN;
    const groups: Group[] = main.map((v) => viewGroup(g, v, pm, modelSegs, modelTexts));
    const paper: Group = { m: pm, segs: range(drawn.segs), texts: range(drawn.texts) };
    groups.push(paper);
    const page: Page = { width, height, scale: 0, m: groups[0].m, groups, blocks: [], hatches: [], layout: true };
    sheets.push({ name: lay.name, page, vps, main, scale: written ?? snap(main[0].denom), ratio: main[0].denom });
  }
  if (!sheets.length) return [];
  const counts = new Map<number, number>();
  for (const s of sheets) if (s.scale) counts.set(s.scale, (counts.get(s.scale) ?? 0) + 1);
  const common = [...counts].sort((a, b) => b[1] - a[1])[0]?.[0] ?? null;
  const pages: Page[] = [];
  for (const s of sheets) {
    s.page.scale = s.scale ?? common ?? Number(s.ratio.toPrecision(4));
    pick(g, s.page, s.page.groups[0]);
    pages.push(s.page);
    // a viewport of another scale covering at least 3 % of the sheet gets a page of its own
    const sheetArea = s.page.width * s.page.height;
    for (const v of s.main) {
      if (near(v.denom, s.page.scale)) continue;
      const fr = s.page.groups[s.main.indexOf(v)].clip!;
      if ((fr[2] - fr[0]) * (fr[3] - fr[1]) < 0.03 * sheetArea) continue;
      const w = fr[2] - fr[0] + 2 * MARGIN, h = fr[3] - fr[1] + 2 * MARGIN;
      const base = s.page.groups[s.main.indexOf(v)];
      const shift: Mx = [1, 0, 0, 1, MARGIN - fr[0], MARGIN - fr[1]];
      const own: Group = { ...base, m: mul(shift, base.m), clip: [MARGIN, MARGIN, w - MARGIN, h - MARGIN], label: `${s.name} 1:${Number(v.denom.toPrecision(4))}` };
      const p: Page = { width: w, height: h, scale: snap(v.denom) ?? Number(v.denom.toPrecision(4)), m: own.m, groups: [own], blocks: [], hatches: [], layout: true };
      pick(g, p, own);
      pages.push(p);
    }
  }
  return pages;
}

const range = ([a, b]: [number, number]) => Array.from({ length: b - a }, (_, i) => a + i);

function viewGroup(g: Geometry, v: Viewport, pm: Mx, modelSegs: number, modelTexts: number): Group {
  const m = mul(pm, v.m);
  const frozen = (layer: number) => v.frozen.size > 0 && v.frozen.has(g.layerNames[layer]);
  const segs: number[] = [], texts: number[] = [];
  for (let i = 0; i < modelSegs; i++) if (!frozen(g.segLayer[i])) segs.push(i);
  for (let i = 0; i < modelTexts; i++) if (!frozen(g.texts[i].layer)) texts.push(i);
  const a = [pm[0] * (v.cx - v.w / 2) + pm[4], pm[3] * (v.cy - v.h / 2) + pm[5], pm[0] * (v.cx + v.w / 2) + pm[4], pm[3] * (v.cy + v.h / 2) + pm[5]];
  const fills = g.hatches.map((h, i) => (h.solid && !frozen(h.layer) ? i : -1)).filter((i) => i >= 0);
  return { m, segs, texts, clip: a, fills };
}

// Blocks and hatches whose centre lies in the page's main view.
function pick(g: Geometry, p: Page, gr: Group) {
  const [a, b, c, d, e, f] = gr.m;
  const clip = gr.clip ?? [0, 0, p.width, p.height];
  const on = (x: number, y: number) => {
    const px = a * x + c * y + e, py = b * x + d * y + f;
    return px >= clip[0] && px <= clip[2] && py >= clip[1] && py <= clip[3];
  };
  p.blocks = g.blocks.map((bl, i) => (on((bl.box[0] + bl.box[2]) / 2, (bl.box[1] + bl.box[3]) / 2) ? i : -1)).filter((i) => i >= 0);
  p.hatches = g.hatches.map((h, i) => {
    const l = h.loops[0];
    let sx = 0, sy = 0;
    for (let j = 0; j < l.length; j += 2) { sx += l[j]; sy += l[j + 1]; }
    return on((2 * sx) / l.length, (2 * sy) / l.length) ? i : -1;
  }).filter((i) => i >= 0);
}
