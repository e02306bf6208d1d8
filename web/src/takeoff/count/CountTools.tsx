// The counting tools on the canvas: similar symbols, picks from the drawing's blocks and hatches, block lists, the
// symbol library, stair flights and the exclusion box. The rules live in rules.ts; this only asks and draws.
import { useEffect, useMemo, useRef, useState, type PointerEvent } from "react";
import "./count.css";
import { translate } from "../../i18n";
import type { PdfDoc } from "../../plans/pdf";
import { resolveScale } from "../../plans/scale";
import { blockKinds, hatchTypes, withoutLayers, type BlockData } from "../../plans/schedules/blocks";
import { readCurvedStair, readStair, type Line } from "../../plans/schedules/stair";
import { findInLibrary, fitOf, saveToLibrary, searchLibrary, searchPages, type Seg } from "../../plans/symbols";
import { sizeBesideLine } from "../../plans/rooms/geometry";
import { drawingClusters, lineRunAtPoint, type Segment } from "../../plans/vectors";
import { distToSegment } from "../../plans/vectors/geometry";
import { ask } from "../../shell/dialogs";
import { drawnItems, toPage, type Rotation, type View } from "../canvasRules";
import type { Meas } from "../document";
import { PALETTE } from "../events";
import type { TakeoffSession } from "../session";
import {
  blockCovering, applyMarkerSize, countByNames, excludeInBox, includeAt, lengthPick, libraryToItems, markerSize, newId, okHit, parallelRoute, pickArea, pickCount, similarToItems, splitPositions, stairToItem, type Box4, type CountHit, type CountResult,
} from "./rules";
import { blockDataOf, pageRings, pageSource, templateIn } from "./sources";
import { CODES_KEY, Marker, MarkerChoice } from "./markers";
import { pointIn } from "../measure/shapes";
import { lineRoomName, nameLinesByRoom } from "../walls/rooms";

export type CountTool = "similar" | "pick" | "area" | "length" | "stair" | "erase" | "split";

export interface CountToolsProps {
  doc: PdfDoc;
  session: TakeoffSession;
  meas: readonly Meas[];
  hidden: readonly string[];
  layers: readonly { id: string; name: string }[];
  pages: readonly number[];
  page: number;
  sheet: { width: number; height: number };
  view: View;
  rot: Rotation;
  size: { w: number; h: number };
  scaleOf: (page: number) => number | null;
  open: boolean;
  onClose: () => void;
  // the catalogue element being counted, when one is active: a block that does not fit it is asked about once
  element?: { id: string; kind: string; name: string } | null;
  /** The divisions of the discipline chosen: library counting holds back other divisions' entries. */
  discipline?: readonly string[] | null;
  /** The tools among the active element's measuring methods, marked as the tool bar marks its own. */
  offered?: readonly CountTool[];
}

interface Split { parts: Seg[][]; whole: Seg[]; checked: boolean[]; box: Box4 }

const MIN_REGION = 2;

export function CountTools(props: CountToolsProps) {
  const { doc, session, meas, page, sheet, view, rot, size } = props;
  const [tool, setTool] = useState<CountTool | null>(null);
  const [allSheets, setAllSheets] = useState(false);
  const [addTo, setAddTo] = useState<string>("");
  const [name, setName] = useState("");
  const [notice, setNotice] = useState<string | null>(null);
  const [busy, setBusy] = useState<{ text: string; cancel: { cancelled: boolean } } | null>(null);
  const [drag, setDrag] = useState<{ a: [number, number]; b: [number, number]; path?: [number, number][] } | null>(null);
  // How a symbol is encircled for the similar search: a box, a circle from its centre, freehand or a polygon.
  const [encircle, setEncircle] = useState<"box" | "circle" | "lasso" | "poly">("box");
  // The polygon's corners clicked so far, and where the pointer is.
  const [poly, setPoly] = useState<{ pts: [number, number][]; at: [number, number] } | null>(null);
  useEffect(() => setPoly(null), [tool, encircle]);
  const closePoly = (pts: readonly [number, number][]) => {
    setPoly(null);
    if (pts.length < 3) return;
    const xs = pts.map((q) => q[0]), ys = pts.map((q) => q[1]);
    void onRegion([Math.min(...xs), Math.min(...ys), Math.max(...xs), Math.max(...ys)], pts);
  };
  const [allBlocks, setBlocks] = useState<BlockData | null>(null);
  const [lists, setLists] = useState(false);
  const [ticked, setTicked] = useState<Set<string>>(new Set());
  const [split, setSplit] = useState<Split | null>(null);
  const [codes, setCodes] = useState(() => { try { return localStorage.getItem(CODES_KEY) === "1"; } catch { return false; } });
  const showCodes = (on: boolean) => {
    setCodes(on);
    try { localStorage.setItem(CODES_KEY, on ? "1" : "0"); } catch { /* only the choice is lost */ }
  };
  // the tread lines of the last stair read, coloured on the sheet
  const [countedLines, setCounted] = useState<Line[]>([]);
  useEffect(() => setCounted([]), [page]);
  const hiddenSet = useMemo(() => new Set(props.hidden), [props.hidden]);
  // the block index names CAD layers; the sheet's hidden layers are PDF layer ids
  const hiddenNames = useMemo(() => new Set(props.layers.filter((l) => hiddenSet.has(l.id)).map((l) => l.name)), [props.layers, hiddenSet]);
  const blocks = useMemo(() => (allBlocks ? withoutLayers(allBlocks, hiddenNames) : null), [allBlocks, hiddenNames]);
  const src = useMemo(() => pageSource(doc, hiddenSet), [doc, hiddenSet]);
  const layerNames = useMemo(() => new Map(props.layers.map((l) => [l.id, l.name])), [props.layers]);
  const countItems = meas.filter((m) => m.kind === "count");
  const chosen = countItems.find((m) => m.id === addTo) ?? null;
  const live = useRef(true);
  useEffect(() => () => { live.current = false; }, []);

  useEffect(() => {
    let on = true;
    blockDataOf(doc).then((d) => on && setBlocks(d));
    return () => { on = false; };
  }, [doc]);

  const chosenPages = () => (allSheets ? props.pages.slice() : [page]);
  const commit = (r: CountResult | null, undoable = true) => {
    if (!r) return;
    if (r.changed.length) session.change({ meas: r.meas }, undoable ? "m" : null);
    setNotice(r.notice);
  };
  const pagePoint = (e: PointerEvent<HTMLDivElement>): [number, number] => {
    const r = e.currentTarget.getBoundingClientRect();
    return toPage(view, rot, size.w, size.h, e.clientX - r.left, e.clientY - r.top);
  };

  const askedFit = useRef(new Set<string>());
  async function fitsElement(template: Seg[]): Promise<boolean> {
    const el = props.element;
    if (!el || !blocks) return true;
    const under = blockCovering(blocks, page, template, 2 / view.zoom);
    if (!under) return true;
    // The element's id says what it is (door, window, fix…); its kind only how it is measured.
    const { fit } = fitOf(el.id, under.block, under.layer);
    const key = `${el.id}\n${under.block}`;
    if (fit !== "no" || askedFit.current.has(key)) return true;
    askedFit.current.add(key);
    return ask(translate("الكتلة «{b}» لا تبدو «{e}». أأعدّها مع ذلك؟", { b: under.block, e: el.name }));
  }

  async function runSimilar(template: Seg[], box: Box4) {
    if (template.length >= 2 && !(await fitsElement(template))) return;
    if (template.length < 2) {
      setNotice(translate("هذه اللوحة صورة ممسوحة بلا خطوط، فلا يُبحث فيها بالتشابه. استعمل «عدّ»: انقر كل عنصر مرة."));
      return;
    }
    const cancel = { cancelled: false };
    setBusy({ text: translate("يبحث عن المشابه في كل اللوحات…"), cancel });
    try {
      const pages = chosenPages();
      const r = await searchPages(src, page, template, { x0: box[0], y0: box[1], x1: box[2], y1: box[3] }, pages, {
        cancel,
        progress: (d, t) => live.current && setBusy({ text: translate("يبحث عن المشابه في كل اللوحات… ({d} من {t})", { d, t }), cancel }),
      });
      const scale = props.scaleOf(page);
      const lib = scale ? findInLibrary(template, scale) : null;
      const segs = template.map((s) => [s.x0, s.y0, s.x1, s.y1] as [number, number, number, number]);
      commit(similarToItems(session.state.meas, { hits: r.hits, label: r.label, template: { page, segs }, scale, addTo: addTo || null, lib, now: Date.now() }));
    } catch (e) {
      // a cancelled search adds nothing
      setNotice(e instanceof Error ? e.message : String(e));
    } finally {
      if (live.current) setBusy(null);
    }
  }

  async function onRegion(box: Box4, outline?: readonly [number, number][]) {
    if (box[2] - box[0] < MIN_REGION || box[3] - box[1] < MIN_REGION) return;
    if (tool === "erase") return commit(excludeInBox(session.state.meas, addTo || null, box, page));
    if (tool === "split") {
      const item = countItems.find((m) => m.id === addTo);
      if (!item) return setNotice(translate("اختر البند المعدود في «أضف إلى» أولاً."));
      const picked = (Array.isArray(item.hits) ? (item.hits as CountHit[]) : []).flatMap((h, i) => (okHit(h) && h.page === page && h.cx >= box[0] && h.cx <= box[2] && h.cy >= box[1] && h.cy <= box[3] ? [i] : []));
      const r = splitPositions(session.state.meas, item.id, picked, Date.now());
      return r ? commit(r) : setNotice(translate("لا مواضع معدودة داخل التحديد."));
    }
    if (tool === "stair") {
      if ((box[2] - box[0]) * view.zoom < 4 || (box[3] - box[1]) * view.zoom < 4) return;
      const scale = props.scaleOf(page);
      if (!scale) return setNotice(translate("المقياس غير معروف: قِس بُعداً معروفاً"));
      const segs = await src.segments(page);
      const rect = { x0: box[0], y0: box[1], x1: box[2], y1: box[3] };
      const st = readStair(segs, rect);
      const curved = readCurvedStair(segs, rect);
      if (curved && (!st || curved.steps > st.steps)) {
        setCounted(curved.lines);
        return commit(stairToItem(session.state.meas, curved, box, page, scale, Date.now(), true));
      }
      if (!st) return setNotice(translate("لم تُقرأ نائمات درج داخل التحديد."));
      setCounted(st.lines);
      return commit(stairToItem(session.state.meas, st, box, page, scale, Date.now()));
    }
    if (tool === "similar") {
      const boxed = await templateIn(doc, page, src, { x0: box[0], y0: box[1], x1: box[2], y1: box[3] }, layerNames);
      const template = outline ? boxed.filter((q) => pointIn([q.x0, q.y0], outline) && pointIn([q.x1, q.y1], outline)) : boxed;
      const parts = template.length >= 4 ? drawingClusters(template).filter((p) => p.length >= 2) : [];
      if (parts.length > 1) {
        setSplit({ parts, whole: template, checked: parts.map((_, i) => i === 0), box });
        return;
      }
      await runSimilar(template, box);
    }
  }

  async function onClick(at: [number, number]) {
    const pages = new Set(chosenPages());
    const near = 8 / view.zoom;
    if (tool === "pick") {
      if (!blocks) {
        // without a block index the lines under the click make the symbol
        const around = (await src.segments(page)).filter((q) => Math.min(q.x0, q.x1) <= at[0] + 4 * near && Math.max(q.x0, q.x1) >= at[0] - 4 * near &&
          Math.min(q.y0, q.y1) <= at[1] + 4 * near && Math.max(q.y0, q.y1) >= at[1] - 4 * near) as Segment[];
        const part = drawingClusters(around).find((c) => c.some((q) => distToSegment(at[0], at[1], q.x0, q.y0, q.x1, q.y1) <= near));
        if (!part || part.length < 2) return setNotice(translate("لا كتلة ولا تهشير تحت النقرة."));
        const xs = part.flatMap((q) => [q.x0, q.x1]), ys = part.flatMap((q) => [q.y0, q.y1]);
        return runSimilar(part, [Math.min(...xs), Math.min(...ys), Math.max(...xs), Math.max(...ys)]);
      }
      const r = pickCount(session.state.meas, { data: blocks, page, at: { x: at[0], y: at[1] }, near, pages, name, addTo: addTo || null, now: Date.now() });
      if (!r) return setNotice(translate("لا كتلة ولا تهشير تحت النقرة."));
      return commit(r);
    }
    if (tool === "length") {
      const scale = props.scaleOf(page);
      if (!scale) return setNotice(translate("المقياس غير معروف: قِس بُعداً معروفاً"));
      const route = parallelRoute(await src.segments(page), { x: at[0], y: at[1] }, near, scale);
      let sizeBeside: [number, number] | null = null, network: [number, number][][] | null = null;
      if (route) {
        const [a, b] = route.pts;
        sizeBeside = sizeBesideLine(await src.texts(page), { x0: a[0], y0: a[1], x1: b[0], y1: b[1] }, 30 / view.zoom);
      } else {
        const run = await lineRunAtPoint(doc, page, { x: at[0], y: at[1] }, near);
        network = run ? run.net.map((k) => run.runs[k].map((q) => [q.x, q.y] as [number, number])) : null;
      }
      const r = lengthPick(session.state.meas, { page, name, scale, route, sizeBeside, network, now: Date.now() });
      // The picked lines take the names of the rooms they run in, as drawn lines do.
      return commit({ ...r, meas: r.meas.map((x) => (r.changed.includes(x.id) ? nameLinesByRoom(r.meas, x) : x)) });
    }
    if (tool === "area") {
      if (!name.trim()) return setNotice(translate("اكتب اسم العنصر أولاً."));
      const r = pickArea(blocks, page, { x: at[0], y: at[1] }, await pageRings(doc, page), props.scaleOf(page));
      if (!r.shapes.length) return setNotice(r.notice);
      if (r.ask && !(await ask(translate("مساحة الشكل {a} م² فقط. أأضيفه؟", { a: r.area ?? 0 })))) return;
      const list = session.state.meas;
      // Each outline takes the name of the room it lies in.
      const areas = r.shapes.map((s) => {
        const room = s.sub ? null : lineRoomName(s.poly, page, list);
        return room ? { ...s, name: room } : s;
      });
      const item: Meas = { id: newId(Date.now(), "a"), name: name.trim(), kind: "area", areas, color: PALETTE[list.length % PALETTE.length] };
      session.change({ meas: [...list, item] }, "m");
      setNotice(r.notice || translate("أُضيفت المساحة إلى «{e}».", { e: item.name! }));
    }
  }

  const onDown = (e: PointerEvent<HTMLDivElement>) => {
    if (e.button !== 0) return;
    e.stopPropagation();
    const p = pagePoint(e);
    if (tool === "pick" || tool === "area" || tool === "length") { void onClick(p); return; }
    if (tool === "similar" && encircle === "poly") {
      // A click on the first corner (within 8 screen pixels) closes the polygon.
      const first = poly?.pts[0];
      if (poly && first && poly.pts.length >= 3 && Math.hypot(p[0] - first[0], p[1] - first[1]) * view.zoom <= 8) return closePoly(poly.pts);
      setPoly({ pts: [...(poly?.pts ?? []), p], at: p });
      return;
    }
    e.currentTarget.setPointerCapture?.(e.pointerId);
    setDrag({ a: p, b: p, ...(tool === "similar" && encircle === "lasso" ? { path: [p] } : {}) });
  };
  const onMove = (e: PointerEvent<HTMLDivElement>) => {
    if (poly) setPoly({ pts: poly.pts, at: pagePoint(e) });
    if (!drag) return;
    e.stopPropagation();
    const b = pagePoint(e);
    setDrag({ a: drag.a, b, ...(drag.path ? { path: [...drag.path, b] } : {}) });
  };
  const onUp = (e: PointerEvent<HTMLDivElement>) => {
    if (!drag) return;
    e.stopPropagation();
    const [ax, ay] = drag.a, [bx, by] = pagePoint(e);
    setDrag(null);
    if (tool === "similar" && encircle === "circle") {
      const r = Math.hypot(bx - ax, by - ay);
      const ring = Array.from({ length: 36 }, (_, i): [number, number] => [ax + r * Math.cos((i * Math.PI) / 18), ay + r * Math.sin((i * Math.PI) / 18)]);
      return void onRegion([ax - r, ay - r, ax + r, ay + r], ring);
    }
    if (drag.path && drag.path.length >= 3) {
      const xs = drag.path.map((q) => q[0]), ys = drag.path.map((q) => q[1]);
      return void onRegion([Math.min(...xs), Math.min(...ys), Math.max(...xs), Math.max(...ys)], drag.path);
    }
    void onRegion([Math.min(ax, bx), Math.min(ay, by), Math.max(ax, bx), Math.max(ay, by)]);
  };

  async function countLibrary() {
    const cancel = { cancelled: false };
    setBusy({ text: translate("يبحث عن رموز المكتبة في اللوحات…"), cancel });
    try {
      // every sheet's scale: the user's, else the one read from the sheet
      const scales = new Map<number, number>();
      for (const p of props.pages) {
        const s = props.scaleOf(p) ?? (await resolveScale(doc, p).then((r) => r.scale, () => null));
        if (s) scales.set(p, s);
      }
      const found = await searchLibrary((p) => src.segments(p), props.pages, (p) => scales.get(p) ?? null, (d, t) => live.current && setBusy({ text: translate("يبحث عن رموز المكتبة في اللوحات… ({d} من {t})", { d, t }), cancel }), undefined, cancel);
      commit(libraryToItems(session.state.meas, found, props.discipline ?? null, Date.now()));
    } catch (e) {
      setNotice(e instanceof Error ? e.message : String(e));
    } finally {
      if (live.current) setBusy(null);
    }
  }

  // The item's stored template, turned to this sheet's scale when both scales are known.
  function storedTemplate(item: Meas | null): Seg[] | null {
    const segs = templateLines(item);
    if (segs.length < 2) return null;
    const from = typeof item?.tplScale === "number" && item.tplScale > 0 ? item.tplScale : null, to = props.scaleOf(page);
    const f = from && to ? from / to : 1;
    const xs = segs.flatMap((q) => [q[0], q[2]]), ys = segs.flatMap((q) => [q[1], q[3]]);
    const cx = (Math.min(...xs) + Math.max(...xs)) / 2, cy = (Math.min(...ys) + Math.max(...ys)) / 2;
    return segs.map(([x0, y0, x1, y1]) => ({ x0: cx + (x0 - cx) * f, y0: cy + (y0 - cy) * f, x1: cx + (x1 - cx) * f, y1: cy + (y1 - cy) * f }));
  }

  async function searchAgain() {
    const t = storedTemplate(chosen);
    if (!t) return setNotice(translate("اختر بنداً معدوداً بالتشابه على لوحة لها مقياس."));
    const xs = t.flatMap((q) => [q.x0, q.x1]), ys = t.flatMap((q) => [q.y0, q.y1]);
    await runSimilar(t, [Math.min(...xs), Math.min(...ys), Math.max(...xs), Math.max(...ys)]);
  }

  function saveSymbol() {
    const item = countItems.find((m) => m.id === addTo);
    const scale = typeof item?.tplScale === "number" && item.tplScale > 0 ? item.tplScale : null;
    const segs = templateLines(item ?? null);
    if (!item || segs.length < 2 || !scale) return setNotice(translate("اختر بنداً معدوداً بالتشابه على لوحة لها مقياس."));
    saveToLibrary(segs.map(([x0, y0, x1, y1]) => ({ x0, y0, x1, y1 })), scale, { name: String(item.name ?? ""), unit: "", division: typeof item.division === "string" ? item.division : "" });
    setNotice(translate("حُفظ «{e}» في مكتبة الرموز.", { e: String(item.name ?? "") }));
  }

  const kinds = blocks ? blockKinds(blocks, page, { w: sheet.width, h: sheet.height }, hiddenNames) : [];
  const hatches = blocks ? hatchTypes(blocks, hiddenNames) : [];
  const marks = drawnItems(countItems, session.state.tkeep).flatMap((m) => {
    const hits = (Array.isArray(m.hits) ? (m.hits as CountHit[]) : []);
    const off = new Set(Array.isArray(m.off) ? (m.off as number[]) : []);
    return hits.map((h, i) => ({ m, h, i, off: off.has(i) })).filter((x) => okHit(x.h) && x.h.page === page);
  });
  const transform = `translate(${size.w / 2}px, ${size.h / 2}px) rotate(${rot}deg) scale(${view.zoom}) translate(${-view.cx}px, ${-view.cy}px)`;

  return (
    <>
      <svg className="tk-count-marks" data-testid="tk-count-marks" width={sheet.width} height={sheet.height}
        style={{ position: "absolute", left: 0, top: 0, transform, transformOrigin: "0 0", overflow: "visible", pointerEvents: "none" }}>
        {marks.map(({ m, h, i, off }) => {
          const colour = typeof m.color === "string" ? m.color : "#d97706";
          const hb = h.box[3] - h.box[1];
          const shape = <Marker item={m} box={h.box} quad={h.quad} />;
          const code = codes && !off && typeof m.code === "string" && m.code ? m.code : null;
          return (
            <g key={`${m.id}-${i}`} data-off={off ? "1" : "0"} fill="none" stroke={off ? "#9ca3af" : colour} strokeWidth={1 / view.zoom} strokeDasharray={off ? `${3 / view.zoom}` : undefined}>
              {shape}
              {code && <text x={(h.box[0] + h.box[2]) / 2} y={h.box[1] - 0.15 * hb} fontSize={Math.max(0.5 * hb, 6)} textAnchor="middle" fill={colour} stroke="#ffffff" strokeWidth={Math.max(0.5 * hb, 6) * 0.2} paintOrder="stroke">{code}</text>}
              {off && h.weak && (
                <text x={(h.box[0] + h.box[2]) / 2} y={h.box[1] - 1} fontSize={0.55 * hb} textAnchor="middle" fill={colour} stroke="none"
                  style={{ pointerEvents: "auto", cursor: "pointer" }}
                  onPointerDown={(e) => {
                    e.stopPropagation();
                    session.change({ meas: session.state.meas.map((x) => (x.id === m.id ? includeAt(x, i) : x)) }, "m");
                  }}>?</text>
              )}
            </g>
          );
        })}
        {countedLines.map(([x0, y0, x1, y1], k) => <line key={`t${k}`} x1={x0} y1={y0} x2={x1} y2={y1} stroke="#dc2626" strokeWidth={2 / view.zoom} />)}
        {drag && tool === "similar" && encircle === "circle" && (
          <circle cx={drag.a[0]} cy={drag.a[1]} r={Math.hypot(drag.b[0] - drag.a[0], drag.b[1] - drag.a[1])} fill="rgba(37,99,235,0.08)" stroke="#2563eb" strokeWidth={1 / view.zoom} />
        )}
        {poly && <polyline data-testid="tk-encircle-poly" points={[...poly.pts, poly.at].map((q) => q.join(",")).join(" ")} fill="rgba(37,99,235,0.08)" stroke="#2563eb" strokeWidth={1 / view.zoom} />}
        {drag?.path && <polyline points={drag.path.map((q) => q.join(",")).join(" ")} fill="rgba(37,99,235,0.08)" stroke="#2563eb" strokeWidth={1 / view.zoom} />}
        {drag && !(tool === "similar" && encircle !== "box") && (
          <rect x={Math.min(drag.a[0], drag.b[0])} y={Math.min(drag.a[1], drag.b[1])} width={Math.abs(drag.b[0] - drag.a[0])} height={Math.abs(drag.b[1] - drag.a[1])}
            fill="rgba(37,99,235,0.08)" stroke="#2563eb" strokeWidth={1 / view.zoom} />
        )}
      </svg>
      {props.open && tool && !busy && !split && (
        <div className="tk-count-capture" data-testid="tk-count-capture" style={{ position: "absolute", inset: 0, cursor: "crosshair" }}
          onPointerDown={onDown} onPointerMove={onMove} onPointerUp={onUp}
          onDoubleClick={(e) => { e.stopPropagation(); if (poly) closePoly(poly.pts.slice(0, -1).length >= 3 ? poly.pts.slice(0, -1) : poly.pts); }} />
      )}
      {props.open && (
        <div className="tk-count-panel" data-testid="tk-count-panel" role="group" aria-label={translate("العدّ")}
          onPointerDown={(e) => e.stopPropagation()} onWheel={(e) => e.stopPropagation()}>
          <div className="tk-count-tools">
            {([
              ["similar", translate("عدّ بالتشابه: أحِط برمز")],
              ["pick", translate("التقط كتلة أو تهشيراً")],
              ["area", translate("مساحة من الرسم")],
              ["length", translate("طول من الرسم: مسار أو شبكة")],
              ["stair", translate("درج: أحِط بالنائمات")],
              ["erase", translate("استبعد مواضع بتحديد")],
              ["split", translate("افصل مواضع بتحديد إلى بند جديد")],
            ] as [CountTool, string][]).map(([k, label]) => (
              <button
                key={k} type="button" aria-pressed={tool === k} onClick={() => setTool(tool === k ? null : k)}
                data-offered={props.offered?.includes(k) ? "" : undefined} title={props.offered?.includes(k) ? translate("من طرق قياس العنصر النشط") : undefined}
              >{label}</button>
            ))}
          </div>
          {tool === "similar" && (
            <label>
              {translate("أحِط بالرمز بـ")}{" "}
              <select value={encircle} onChange={(e) => setEncircle(e.target.value as typeof encircle)} data-testid="tk-encircle">
                <option value="box">{translate("مستطيل")}</option>
                <option value="circle">{translate("دائرة من مركز الرمز")}</option>
                <option value="lasso">{translate("رسم حر")}</option>
                <option value="poly">{translate("مضلع (انقر الزوايا ثم أول زاوية)")}</option>
              </select>
            </label>
          )}
          <label><input type="checkbox" checked={allSheets} onChange={(e) => setAllSheets(e.target.checked)} /> {translate("في كل اللوحات")}</label>
          <label>
            {translate("أضف إلى")}{" "}
            <select value={addTo} onChange={(e) => setAddTo(e.target.value)} data-testid="tk-count-addto">
              <option value="">{translate("بند جديد")}</option>
              {countItems.map((m) => <option key={m.id} value={m.id}>{String(m.name ?? m.id)}</option>)}
            </select>
          </label>
          {chosen && <MarkerSize item={chosen} scaleOf={props.scaleOf} onSet={(next) => session.change({ meas: session.state.meas.map((m) => (m.id === next.id ? next : m)) }, "m")} />}
          {chosen && <MarkerChoice item={chosen} onSet={(next) => session.change({ meas: session.state.meas.map((m) => (m.id === next.id ? next : m)) }, "m")} />}
          <label><input type="checkbox" checked={codes} onChange={() => showCodes(!codes)} /> {translate("رمز البند على كل موضع معدود")}</label>
          {(tool === "pick" || tool === "area" || tool === "length") && (
            <label>{translate("اسم العنصر")} <input value={name} onChange={(e) => setName(e.target.value)} maxLength={120} /></label>
          )}
          <div className="tk-count-tools">
            {blocks && <button type="button" aria-pressed={lists} onClick={() => setLists(!lists)}>{translate("قوائم الكتل والتهشير")}</button>}
            <button type="button" onClick={() => void countLibrary()} disabled={!!busy}>{translate("عدّ رموز المكتبة")}</button>
            <button type="button" onClick={saveSymbol}>{translate("احفظ الرمز في المكتبة")}</button>
            {chosen?.tpl !== undefined && <button type="button" disabled={!!busy} onClick={() => void searchAgain()}>{translate("ابحث عن رمز البند من جديد")}</button>}
            <button type="button" onClick={props.onClose}>{translate("أغلق")}</button>
          </div>
          {lists && blocks && (
            <div className="tk-count-lists" data-testid="tk-count-lists">
              <ul>
                {kinds.filter((k) => !k.hidden).map((k) => (
                  <li key={"b" + k.name}>
                    <label><input type="checkbox" checked={ticked.has("b" + k.name)} onChange={() => setTicked(toggle(ticked, "b" + k.name))} /> <bdi>{k.name}</bdi> ({k.count})</label>
                  </li>
                ))}
                {hatches.filter((t) => !t.hidden).map((t) => (
                  <li key={"h" + t.name}>
                    <label>
                      <input type="checkbox" checked={ticked.has("h" + t.name)} onChange={() => setTicked(toggle(ticked, "h" + t.name))} /> <bdi>{t.label}</bdi>
                      {t.solid ? ` · ${translate("مصمت")}` : ""} ({translate("{a} م²", { a: t.total })})
                    </label>
                  </li>
                ))}
              </ul>
              <button type="button" disabled={!ticked.size} onClick={() => {
                const b = [...ticked].filter((k) => k[0] === "b").map((k) => k.slice(1));
                const h = [...ticked].filter((k) => k[0] === "h").map((k) => k.slice(1));
                commit(countByNames(session.state.meas, blocks, b, h, allSheets ? undefined : new Set([page]), Date.now()));
                setTicked(new Set());
              }}>{translate("عُدّ المختار")}</button>
            </div>
          )}
          {split && (
            <div className="tk-count-split" role="dialog" data-testid="tk-count-split">
              <p>{translate("فصلتُ خطوط الرسم داخل التحديد إلى عناصر. اختر ما تريد عدّه: كل عنصر بنداً مستقلاً، أو المختار كله رمزاً واحداً.")}</p>
              <div className="tk-count-parts">
                {split.parts.map((p, i) => (
                  <label key={i}>
                    <PartPreview whole={split.whole} part={p} />
                    <input type="checkbox" checked={split.checked[i]} onChange={() => setSplit({ ...split, checked: split.checked.map((c, k) => (k === i ? !c : c)) })} /> {i + 1}
                  </label>
                ))}
              </div>
              <button type="button" disabled={!split.checked.some(Boolean)} onClick={async () => {
                const s = split;
                setSplit(null);
                for (const [i, p] of s.parts.entries()) if (s.checked[i]) await runSimilar(p, s.box);
              }}>{translate("عُدّ المختار كل عنصر بنداً")}</button>
              {split.checked.filter(Boolean).length > 1 && (
                <button type="button" onClick={() => {
                  const s = split;
                  setSplit(null);
                  void runSimilar(s.parts.filter((_, i) => s.checked[i]).flat(), s.box);
                }}>{translate("عُدّ المختار رمزاً واحداً")}</button>
              )}
              <button type="button" onClick={() => { const s = split; setSplit(null); void runSimilar(s.whole, s.box); }}>{translate("التحديد كله كما هو")}</button>
              <button type="button" onClick={() => setSplit(null)}>{translate("إلغاء")}</button>
            </div>
          )}
          {busy && (
            <p role="status">{busy.text} <button type="button" onClick={() => { busy.cancel.cancelled = true; }}>{translate("إلغاء")}</button></p>
          )}
          {notice && <p role="status" data-testid="tk-count-notice">{notice}</p>}
        </div>
      )}
    </>
  );
}

// The item's marker size in cm at the sheet scale: the median of its positions, marked when they differ.
function MarkerSize({ item, scaleOf, onSet }: { item: Meas; scaleOf: (page: number) => number | null; onSet: (m: Meas) => void }) {
  const cur = markerSize(item, scaleOf);
  const [typed, setTyped] = useState("");
  useEffect(() => setTyped(cur.size === null ? "" : String(cur.size)), [cur.size, item.id]);
  if (cur.size === null) return null;
  return (
    <label>
      {translate("مقاس العلامة (سم)")}{" "}
      <input type="number" min={5} max={1000} step={5} value={typed} data-testid="tk-count-marker" onChange={(e) => setTyped(e.target.value)}
        onBlur={() => { const next = applyMarkerSize(item, Number(typed), scaleOf); if (next) onSet(next); }} />
      {cur.mixed && <span title={translate("مقاسات المواضع مختلفة")}> ≠</span>}
    </label>
  );
}

// The stored template of an item is outside input: only whole lines of four numbers count.
function templateLines(item: Meas | null): number[][] {
  const tpl = item?.tpl as { segs?: unknown } | undefined;
  return (Array.isArray(tpl?.segs) ? tpl.segs : []).filter((q): q is number[] => Array.isArray(q) && q.length === 4 && q.every((v) => Number.isFinite(v)));
}

function toggle(s: ReadonlySet<string>, k: string): Set<string> {
  const n = new Set(s);
  if (n.has(k)) n.delete(k); else n.add(k);
  return n;
}

// A part of the selection drawn small: the whole selection faint, the part strong.
function PartPreview({ whole, part }: { whole: readonly Seg[]; part: readonly Seg[] }) {
  let x0 = Infinity, y0 = Infinity, x1 = -Infinity, y1 = -Infinity;
  for (const s of whole) { x0 = Math.min(x0, s.x0, s.x1); x1 = Math.max(x1, s.x0, s.x1); y0 = Math.min(y0, s.y0, s.y1); y1 = Math.max(y1, s.y0, s.y1); }
  const w = Math.max(1, x1 - x0), h = Math.max(1, y1 - y0);
  const line = (s: Seg, k: number, strong: boolean) => <line key={k} x1={s.x0} y1={s.y0} x2={s.x1} y2={s.y1} stroke={strong ? "#111827" : "#d1d5db"} strokeWidth={Math.max(w, h) / 60} />;
  return (
    <svg width={64} height={64} viewBox={`${x0} ${y0} ${w} ${h}`} aria-hidden="true">
      {whole.map((s, k) => line(s, k, false))}
      {part.map((s, k) => line(s, k + whole.length, true))}
    </svg>
  );
}
