// The workspace's tool bar and canvas interaction: the drawing tools, snapping, the command line and
// the keyboard. The rules live in the modules next to this; here they meet the pointer and the screen.
import "./measure.css";
import { useCallback, useEffect, useMemo, useRef, useState, useSyncExternalStore, type ReactNode } from "react";
import { textKey, translate } from "../../i18n";
import type { PdfDoc } from "../../plans/pdf";
import { pageSegments, styledSegments } from "../../plans/vectors";
import type { Segment } from "../../plans/vectors";
import { clampZoom, drawnItems, type Rotation, type View } from "../canvasRules";
import { metresPerPoint, round2, type Meas } from "../document";
import type { TakeoffSession } from "../session";
import { COMMANDS, resolve, startsTwoLetter, suggestions, twoLetterAction, TWO_LETTER_WAIT_MS, type Action } from "./commands";
import { addClick, closesPolygon, EMPTY_DRAW, lastPoint, undoClick, type DrawState } from "./drawState";
import { dimAtLabel, dimLine, dimsOf, dimText, labelAt, makeDim, tooClose, type DimKind } from "./dims";
import { countClick } from "./count";
import { filletPolygon } from "./fillet";
import { copyShapes, pasteInto, placePoint, type Clip, type Placing } from "./paste";
import { commandHandler, renameHandler, setToolHandler } from "./hooks";
import { areasOf, linesOf, newItem, replaceItem, withArea, withLine, type ActiveElement, type AreaShape } from "./items";
import { actionForKey, assignKey, bindings, BUILT_IN_KEYS, loadOverrides, saveOverrides } from "./keys";
import { useSelection } from "./selection";
import { boxSelect, candidatesAt, cycle, PICK_PX, SAME_POINT_PX, selectionNotice, type Segment as ISegment, type ShapeRef } from "../items/selection";
import { itemToAddTo, kindOfMode, withSecondBill, type Element as CatalogueElement, type ReadyItem } from "../catalogue/catalogue";
import { copiesForDrag, dragTo, edgeEnds, handlesOf, insertAt, linesNear, pressAt, removeVertex, type Press } from "./direct";
import { calibrate, readLength, readNumber, readScale, type LengthUnit } from "./scale";
import {
  areaQuantity, checkArea, checkLine, circlePoly, circumcircle, dist, distanceReport, lengthQuantity, pointAt, rectPoly, subtractedShape, typedRect,
} from "./shapes";
import { loadSnapSettings, orthoPoint, saveSnapSettings, SegmentIndex, snapPoint, SNAP_PX, wallAxisSnap, WALL_MAX_M, type P, type SnapKind, type SnapSettings } from "./snap";
import { previewRoom, PREVIEW_MS, roomClick, roomSteps, types as roomTypes } from "../walls/roomTool";
import { RoomOptionsBar, WallOptionsBar } from "../walls/OptionsBar";
import { readRoomOnline } from "../walls/online";
import { resolveScale, scaleConfirmed } from "../../plans/scale";
import { errorMessage } from "../../shell/api";
import { useAccount } from "../../account/AccountProvider";
import type { TracedRoom } from "../../plans/rooms";
import { closeFromLines, innerFaces, isFirstPick, offsetOutline, togglePick, type Side } from "../walls/plines";
import { adoptThickness } from "../walls/wallMode";
import { lineRoomName, loadWallOptions, saveOptions, WALL_KEY, type WallOptions } from "../walls/rooms";
import { hitSep, moveSep, newSep, sepsOf, traceSeps } from "../walls/separators";
import { setSeparators } from "../../plans/rooms";
import { setHiddenLayers } from "../../plans/vectors";

export type Tool = "select" | "pan" | "arect" | "poly" | "acircle" | "circle3" | "alasso" | "line" | "wall" | "dist" | "calib" | "sep" | "room" | "pick" | "dim" | "dimang" | "dimarc" | "sameStyle" | "count" | "erase";

export interface MeasureContext {
  session: TakeoffSession;
  doc: PdfDoc;
  page: number;
  sheet: { width: number; height: number };
  view: View;
  rot: Rotation;
  viewSize: { w: number; h: number };
  /** The sheet's scale in force (the user's, else the detected one). */
  scale: number | null;
  setView: (f: (v: View) => View) => void;
  fitView: () => void;
  rotateLeft: () => void;
  notify: (message: string) => void;
  compare?: () => void;
  toggleBrowser?: () => void;
  toggleLayers?: () => void;
  /** The trade catalogue's active element, when the item panel has one. */
  element?: ActiveElement | null;
  /** The catalogue element itself and its ready item chosen, for finding the item to add to. */
  catalogue?: { element: CatalogueElement; chosen?: ReadyItem; second?: number | null } | null;
  /** Signed in and online: the room tool may read rooms online. */
  online?: boolean;
  title?: string;
}

const TOOL_LABELS: ReadonlyArray<[Tool, string]> = [
  ["select", textKey("تحديد")],
  ["pan", textKey("تحريك اللوحة")],
  ["arect", textKey("مساحة بمستطيل")],
  ["poly", textKey("مساحة بمضلع")],
  ["acircle", textKey("مساحة بدائرة من مركزها")],
  ["circle3", textKey("مساحة بدائرة من 3 نقاط")],
  ["alasso", textKey("مساحة بالرسم الحر")],
  ["room", textKey("غرفة بنقرة داخلها")],
  ["pick", textKey("شكل من خطوط الرسم")],
  ["line", textKey("طول")],
  ["count", textKey("عدّ")],
  ["erase", textKey("مربع استبعاد")],
  ["wall", textKey("جدار (الطول بوضع الجدار)")],
  ["sep", textKey("خط فاصل بين الغرف")],
  ["sameStyle", textKey("خطوط النمط نفسه")],
  ["dist", textKey("مسافة")],
  ["dim", textKey("بُعد على الرسم")],
  ["dimang", textKey("بُعد زاوية")],
  ["dimarc", textKey("بُعد طول قوس")],
  ["calib", textKey("قِس بُعداً معروفاً")],
];

const TOOL_OF: Partial<Record<Action, Tool>> = {
  select: "select", pan: "pan", arect: "arect", poly: "poly", acircle: "acircle", circle3: "circle3", line: "line", wall: "wall",
  dist: "dist", scale: "calib", separator: "sep", room: "room", pick: "pick", dimlin: "dim", dimarc: "dimarc", dimang: "dimang", sameStyle: "sameStyle", alasso: "alasso", count: "count",
};

const DIM_KIND: Partial<Record<Tool, DimKind>> = { dim: "lin", dimang: "ang", dimarc: "arc" };

const NEED_SCALE = textKey("حدّد مقياس اللوحة أولاً («قِس بُعداً معروفاً»)، فيُحوَّل الطول بالمتر إلى نقاط على اللوحة.");
const TOO_SMALL = textKey("الشكل أصغر من أن يُقاس. كبّر اللوحة وارسمه من جديد.");
const TOO_SHORT = textKey("الخط أقصر من أن يُقاس. كبّر اللوحة وارسمه من جديد.");
const DEDUCTED = textKey("خُصم الشكل من «{n}» (وضع الخصم).");
const INSIDE = textKey("الشكل داخل «{n}» فخُصم منه تلقائياً.");
const SNAP_NAMES: Record<SnapKind, string> = {
  end: textKey("طرف"), int: textKey("تقاطع"), mid: textKey("منتصف"), perp: textKey("عمودي"), near: textKey("أقرب نقطة"),
};

const store = (): Storage | null => (typeof localStorage !== "undefined" ? localStorage : null);
const inField = (t: EventTarget | null) => t instanceof HTMLElement && (t.tagName === "INPUT" || t.tagName === "TEXTAREA" || t.tagName === "SELECT" || t.isContentEditable);
// Keys typed in a dialog, or Enter and Space on a focused button, belong to them.
const inDialog = (t: EventTarget | null) => t instanceof Element && t.closest('[role="dialog"], [role="alertdialog"], dialog') !== null;
const onButton = (t: EventTarget | null) => t instanceof HTMLElement && (t.tagName === "BUTTON" || t.tagName === "A" || t.tagName === "SUMMARY");

const drawsPoints = (t: Tool) => t === "poly" || t === "line" || t === "wall";

export interface Measure {
  tool: Tool;
  /** True when the pointer press is the tool's (the canvas does not pan). */
  down: (p: P, e: { button: number; shiftKey: boolean; altKey?: boolean }) => boolean;
  move: (p: P) => void;
  up: (p: P) => void;
  dbl: (p: P) => void;
  /** Takes a tool, as the catalogue's element buttons do. */
  setTool: (t: Tool) => void;
  toolbar: ReactNode;
  overlay: ReactNode;
  status: ReactNode;
}

export function useMeasure(ctx: MeasureContext): Measure {
  const { session, page, view, scale } = ctx;
  const state = useSyncExternalStore((l) => session.subscribe(l), () => session.state);
  const m = scale ? metresPerPoint(scale) : null;
  const [tool, setToolState] = useState<Tool>("select");
  const [draw, setDraw] = useState<DrawState>(EMPTY_DRAW);
  const [cursor, setCursor] = useState<P | null>(null);
  const [snapKind, setSnapKind] = useState<SnapKind | null>(null);
  const [wallAt, setWallAt] = useState<number | null>(null);
  const [plOffset, setPlOffset] = useState("");
  const [scaleText, setScaleText] = useState("");
  const [settings, setSettings] = useState<SnapSettings>(() => loadSnapSettings(store()));
  const [selected, setSelected] = useSelection(session);
  const [selSep, setSelSep] = useState<number | null>(null);
  const [selDim, setSelDim] = useState<number | null>(null);
  const lasso = useRef<P[] | null>(null);
  // The shapes under the last click, which Tab walks, and the one of them selected.
  const under = useRef<{ cands: ShapeRef[]; at: ShapeRef | null; p?: P }>({ cands: [], at: null });
  const [selBox, setSelBoxState] = useState<[P, P] | null>(null);
  const [selVertex, setSelVertex] = useState<{ ref: ShapeRef; vertex: number } | null>(null);
  const edit = useRef<{ press: Press; from: P; before: readonly Meas[]; moved: boolean; segs: ISegment[]; copy?: boolean } | null>(null);
  const boxRef = useRef<[P, P] | null>(null);
  const setSelBox = (b: [P, P] | null) => {
    boxRef.current = b;
    setSelBoxState(b);
  };
  const [preview, setPreview] = useState<TracedRoom | null>(null);
  const previewJob = useRef<{ timer: ReturnType<typeof setTimeout>; abort: AbortController } | null>(null);
  const [deduct, setDeduct] = useState(false);
  const [cmd, setCmd] = useState("");
  const [lastCmd, setLastCmd] = useState<Action | null>(null);
  const [calib, setCalib] = useState<{ a: P; b: P } | null>(null);
  const [calibText, setCalibText] = useState("");
  const [calibUnit, setCalibUnit] = useState<LengthUnit>("mm");
  const [picked, setPicked] = useState<Side[]>([]);
  const [wallOpts, setWallOpts] = useState<WallOptions>(() => loadWallOptions(store()));
  const [help, setHelp] = useState(false);
  const [rounding, setRounding] = useState(false);
  const [roomTypeId, setRoomTypeId] = useState("");
  const [clip, setClip] = useState<Clip | null>(null);
  const [placing, setPlacing] = useState<(Placing & { same: boolean }) | null>(null);
  const [radius, setRadius] = useState("");
  const [segments, setSegments] = useState<Segment[]>([]);
  const cmdInput = useRef<HTMLInputElement>(null);
  const drag = useRef<{ start: P; sep?: { at: number; part: "a" | "b" | "whole" }; last: P } | null>(null);
  const pending = useRef<{ key: string; timer: ReturnType<typeof setTimeout> } | null>(null);
  const space = useRef(false);
  const notify = ctx.notify;
  const zoom = view.zoom;
  const signedIn = useSignedIn();

  useEffect(() => {
    let live = true;
    pageSegments(ctx.doc, page).then((s) => live && setSegments(s), () => live && setSegments([]));
    return () => { live = false; };
  }, [ctx.doc, page]);

  // The room tracing sees the separators and hidden layers of the page.
  const sepKey = JSON.stringify(state.seps);
  useEffect(() => { setSeparators(ctx.doc, page, traceSeps(state.seps, page)); }, [ctx.doc, page, sepKey]); // eslint-disable-line react-hooks/exhaustive-deps
  const hiddenKey = state.hidden.join("\n");
  useEffect(() => { setHiddenLayers(ctx.doc, state.hidden); }, [ctx.doc, hiddenKey]); // eslint-disable-line react-hooks/exhaustive-deps

  const hidden = useMemo(() => new Set(state.hidden), [hiddenKey]); // eslint-disable-line react-hooks/exhaustive-deps
  // What the sheet shows and picks: hidden items and, while isolating, the others are left out.
  const drawn = useMemo(() => drawnItems(state.meas, state.tkeep), [state.meas, state.tkeep]);
  const index = useMemo(() => new SegmentIndex(segments), [segments]);

  const reset = useCallback(() => {
    setDraw(EMPTY_DRAW);
    setCalib(null);
    setPicked([]);
  }, []);

  const setTool = useCallback((t: Tool) => {
    setToolState(t);
    setPreview(null);
    reset();
    if ((t === "dist" || t === "wall") && !m) {
      notify(translate(NEED_SCALE));
      setToolState("calib");
    }
  }, [m, notify, reset]);

  useEffect(() => {
    setToolHandler(setTool);
    return () => setToolHandler(null);
  }, [setTool]);

  const updateSettings = (s: SnapSettings) => {
    setSettings(s);
    saveSnapSettings(store(), s);
  };

  const scaleOf = useCallback((p: number) => (p === page ? scale : state.scales.get(p) ?? null), [page, scale, state.scales]);

  const current = (kind: Meas["kind"]): Meas | undefined => {
    const id = selected[selected.length - 1];
    return state.meas.find((x) => x.id === id && x.kind === kind);
  };

  // What new shapes join: with a catalogue element active, the item of that element to add to (the
  // selected one when it qualifies, else the latest on the current building and floor); else the
  // selected item of the kind.
  const hostFor = (kind: "area" | "length" | "count"): Meas | undefined => {
    const cat = ctx.catalogue;
    if (!cat || !ctx.element || kindOfMode(cat.element.mode) !== kind) return current(kind);
    return itemToAddTo(state.meas, cat.element, ctx.element.name, { selected: selected[selected.length - 1], chosen: cat.chosen, cur: state.places.cur }) ?? undefined;
  };

  // A new item of the active element, with the element's second billed quantity once its parameter is typed.
  const freshItem = (kind: "area" | "length" | "count", list: readonly Meas[]) =>
    withSecondBill(newItem(kind, list, Date.now(), session.state.places, ctx.element), ctx.catalogue?.second ?? null);

  const snapped = (raw: P, t: Tool, pts: readonly P[]): { pt: P; kind: SnapKind | null; wallCm?: number } => {
    const last = pts[pts.length - 1] ?? null;
    if (settings.snap) {
      if (t === "wall" && m) {
        const w = wallAxisSnap(raw, index.near(raw, WALL_MAX_M / m + SNAP_PX / zoom), zoom, m, hidden);
        if (w) return { pt: w.pt, kind: null, wallCm: w.cm };
      }
      const withHidden = t === "dist" || t === "calib" || t in DIM_KIND;
      const s = snapPoint({ cursor: raw, segments: index.near(raw, SNAP_PX / zoom), zoom, kinds: settings.osnap, last, hidden, withHidden });
      if (s.kind) return s;
    }
    if (settings.ortho && last && t !== "select" && t !== "room") return { pt: orthoPoint(raw, last), kind: null };
    return { pt: raw, kind: null };
  };

  const change = (meas: Meas[]) => session.change({ meas }, "m");

  // Corner rounding with the typed radius in centimetres, when it is on and the sheet has a scale.
  const rounded = (poly: P[]): { poly: P[]; extra: Partial<AreaShape> } | null => {
    const r = readNumber(radius);
    if (!m || r === null || !(r > 0)) return null;
    const f = filletPolygon(poly, r / 100 / m);
    notify(translate("دُوّر {n} ركناً، و{k} ركناً أقصر من نصف القطر.", { n: f.rounded, k: f.short }));
    return f.rounded > 0 ? { poly: f.poly, extra: { ctrl: f.ctrl, arcs: f.arcs } } : null;
  };

  const roundSelected = () => {
    const item = current("area");
    if (!item) return notify(translate("حدّد مساحة أولاً."));
    const areas = areasOf(item).map((s) => {
      if (s.page !== page || s.ell) return s;
      const r = rounded(Array.isArray(s.ctrl) ? (s.ctrl as P[]) : s.poly);
      return r ? { ...s, poly: r.poly, ...r.extra } : s;
    });
    change(state.meas.map((x) => (x.id === item.id ? { ...item, areas } : x)));
  };

  const addArea = (raw: P[], extra0: Partial<AreaShape> = {}) => {
    const check = checkArea(raw, zoom);
    if (check === "few") return;
    if (check === "small") {
      notify(translate(TOO_SMALL));
      return;
    }
    const round = rounding && !extra0.ell ? rounded(raw) : null;
    const poly = round ? round.poly : raw;
    const extra = round ? { ...extra0, ...round.extra } : extra0;
    const host = hostFor("area");
    if (deduct && !host) {
      notify(translate("حدّد مساحة أولاً."));
      return;
    }
    const item = host ?? freshItem("area", state.meas);
    const sub = host ? subtractedShape(poly, page, areasOf(host), deduct) : null;
    const shape: AreaShape = { page, poly, ...extra };
    if (sub && host) shape.sub = true;
    change(withArea(state.meas, item, shape));
    setSelected([item.id]);
    if (sub && host) notify(translate(sub === "deduction" ? DEDUCTED : INSIDE, { n: String(item.name ?? "") }));
    else if (scale) void roomSteps({ doc: ctx.doc, page, scale, session, itemId: item.id, shape: areasOf(item).length, notify });
  };

  const addLine = (pts: P[]) => {
    const check = checkLine(pts, zoom);
    if (check === "few") return;
    if (check === "short") {
      notify(translate(TOO_SHORT));
      return;
    }
    const host = hostFor("length");
    const wallMode = tool === "wall";
    const base = host && (!wallMode || host.wall) ? host : freshItem("length", state.meas);
    const item = wallMode && !base.wall ? { ...base, wall: { ...wallOpts } } : base;
    // A line takes the name of the room it runs in.
    const room = lineRoomName(pts, page, state.meas);
    change(withLine(state.meas, item, room ? { page, pts, name: room } : { page, pts }));
    setSelected([item.id]);
  };

  const finish = () => {
    const pts = draw.points;
    if (tool === "poly") addArea(pts);
    else if (tool === "line" || tool === "wall") addLine(pts);
    else if (tool === "pick") closePicked();
    setDraw(EMPTY_DRAW);
  };

  const closePicked = () => {
    let sides = picked;
    if (settings.plinner && m) {
      const r = innerFaces(sides, segments.filter((s) => !(s.oc !== undefined && hidden.has(s.oc))), 0.45 / m);
      sides = r.sides;
      if (r.moved > 0) notify(translate("نُقل {n} ضلعاً إلى الوجه الداخلي للجدار.", { n: r.moved }));
    }
    const closed = closeFromLines(sides);
    setPicked([]);
    const off = readNumber(plOffset);
    const poly = closed && off && m ? offsetOutline(closed, off, m) : closed;
    if (poly) addArea(poly);
  };

  const place = (p: P, wallCm?: number) => {
    if (tool === "wall" && draw.points.length === 0 && wallCm !== undefined) {
      const next = adoptThickness(wallOpts, wallCm);
      if (next) {
        setWallOpts(next);
        saveOptions(store(), WALL_KEY, next);
        notify(translate("أُخذ سمك الجدار من الرسم: {t} سم.", { t: next.t }));
      }
    }
    if (tool === "poly" && closesPolygon(draw, p, zoom)) {
      addArea(draw.points);
      setDraw(EMPTY_DRAW);
      return;
    }
    setDraw((d) => addClick(d, [p]));
  };

  const twoPoint = (p: P) => {
    const first = lastPoint(draw);
    if (!first) {
      setDraw(addClick(EMPTY_DRAW, [p]));
      return;
    }
    if (dist(first, p) * zoom < 2) return;
    setDraw(EMPTY_DRAW);
    if (tool === "arect") addArea(rectPoly(first, p));
    else if (tool === "acircle") addArea(circlePoly(first, dist(first, p)), { ell: true });
    else if (tool === "dist") {
      if (!m) return notify(translate(NEED_SCALE));
      const r = distanceReport(first, p, m);
      notify(translate("المسافة {d} م (أفقياً {x} م، رأسياً {y} م).", { d: r.d, x: r.dx, y: r.dy }));
    } else if (tool === "calib") {
      setCalib({ a: first, b: p });
      setCalibText("");
    } else if (tool === "erase") {
      const rect: [number, number, number, number] = [Math.min(first[0], p[0]), Math.min(first[1], p[1]), Math.max(first[0], p[0]), Math.max(first[1], p[1])];
      commandHandler("erase")?.({ session, page, selected, rect });
    } else if (tool === "sep") {
      const s = newSep(page, first, p, zoom);
      if (s) session.change({ seps: [...state.seps, { page: s.page, a: s.a, b: s.b }] }, "a");
    }
  };

  const pickLine = (raw: P) => {
    const tol = 8 / zoom;
    let best: Segment | null = null, bd = tol;
    for (const s of index.near(raw, tol) as Segment[]) {
      if (s.oc !== undefined && hidden.has(s.oc)) continue;
      const dx = s.x1 - s.x0, dy = s.y1 - s.y0, l2 = dx * dx + dy * dy;
      const t = l2 ? Math.max(0, Math.min(1, ((raw[0] - s.x0) * dx + (raw[1] - s.y0) * dy) / l2)) : 0;
      const d = Math.hypot(raw[0] - s.x0 - t * dx, raw[1] - s.y0 - t * dy);
      if (d <= bd) { bd = d; best = s; }
    }
    if (!best) return;
    const side: Side = { x0: best.x0, y0: best.y0, x1: best.x1, y1: best.y1 };
    if (picked.length >= 3 && isFirstPick(picked, side)) return closePicked();
    const r = togglePick(picked, side);
    setPicked(r.picked);
    if (r.added) notify(translate("أُضيف الضلع. تابع اختيار الخطوط، أو أغلق الشكل."));
  };

  const selectAt = (p: P, shift: boolean) => {
    const dimHit = dimAtLabel(state.dims, page, p, zoom);
    setSelDim(dimHit);
    if (dimHit !== null) {
      setSelected([]);
      setSelSep(null);
      return null;
    }
    const hit = hitSep(state.seps, page, p, zoom);
    if (hit) {
      setSelSep(hit.at);
      setSelected([]);
      notify(translate("خط فاصل محدد: اسحب طرفه أو وسطه لتحريكه، أو اضغط Delete لحذفه."));
      return hit;
    }
    setSelSep(null);
    const cands = candidatesAt(drawn, page, p, PICK_PX / zoom);
    // A click within 4 pixels of the last one keeps the place in the Tab cycle.
    const last = under.current;
    const again = !shift && last.p && last.at && dist(last.p, p) * zoom <= SAME_POINT_PX && cands.some((c) => c.id === last.at!.id && c.list === last.at!.list && c.index === last.at!.index);
    const found = again ? last.at!.id : itemAt(drawn, page, p, 6 / zoom);
    under.current = { cands, at: again ? last.at : found ? cands.find((c) => c.id === found) ?? null : null, p };
    if (!found) {
      if (!shift) setSelected([]);
      // A press on nothing starts a box selection.
      setSelBox([p, p]);
      return null;
    }
    setSelected((s) => (shift ? (s.includes(found) ? s.filter((x) => x !== found) : [...s, found]) : [found]));
    return null;
  };

  const down = (raw: P, e: { button: number; shiftKey: boolean; altKey?: boolean }): boolean => {
    if (e.button !== 0 || tool === "pan" || space.current) return false;
    const s = snapped(raw, tool, draw.points);
    if (placing && clip) {
      const r = pasteInto(state.meas, clip, placing, s.pt, page, placing.same, Date.now());
      change(r.meas);
      setSelected([r.id]);
      setPlacing(null);
      return true;
    }
    if (tool === "select") {
      // A press on the current item's vertex or edge, or on the selection, edits it by dragging.
      const press = e.shiftKey ? null : pressAt(state.meas, selected, page, raw, zoom);
      if (press) {
        setSelVertex(press.kind === "vertex" ? { ref: press.ref, vertex: press.vertex } : null);
        const ends = press.kind === "edge" ? edgeEnds(state.meas, press.ref, press.edge) : null;
        edit.current = { press, from: raw, before: state.meas, moved: false, segs: ends ? linesNear(segments, ends[0], ends[1], 60 / zoom) : [], copy: press.kind === "move" && e.altKey === true };
        return true;
      }
      const hit = selectAt(raw, e.shiftKey);
      if (hit) {
        session.change({ seps: state.seps }, "a");
        drag.current = { start: raw, sep: hit, last: raw };
      }
      return true;
    }
    if (tool === "room") {
      if (!scale) {
        notify(translate(NEED_SCALE));
        setTool("calib");
        return true;
      }
      const traced = preview && preview.polys.some((poly) => pointIn(raw, poly.map((q) => [q.x, q.y] as P))) ? preview : undefined;
      setPreview(null);
      const online = (ctx.online ?? signedIn) ? () => onlineRoom(raw) : null;
      const roomType = roomTypeId ? roomTypes().find((t) => t.id === roomTypeId) ?? null : null;
      void roomClick({ doc: ctx.doc, page, scale, session, at: raw, traced, online, element: ctx.element, roomType, selected: current("area")?.id ?? null, notify, select: (id) => setSelected([id]), toSeparator: () => setTool("sep") });
      return true;
    }
    if (tool === "pick") {
      pickLine(raw);
      return true;
    }
    const dimKind = DIM_KIND[tool];
    if (dimKind) {
      if (draw.points.length === 0) {
        const hit = dimAtLabel(state.dims, page, raw, zoom);
        if (hit !== null) {
          session.change({ dims: state.dims.filter((_, i) => i !== hit) }, "a");
          notify(translate("حُذف البُعد. للتراجع اضغط Ctrl+Z."));
          return true;
        }
      }
      if (tooClose(lastPoint(draw) ?? undefined, s.pt, zoom)) return true;
      const pts = [...draw.points, s.pt];
      if (pts.length < 3) setDraw((d) => addClick(d, [s.pt]));
      else {
        setDraw(EMPTY_DRAW);
        const d = makeDim(page, dimKind, pts, zoom, settings.ortho);
        if (d) session.change({ dims: [...state.dims, { ...d }] }, "a");
      }
      return true;
    }
    if (tool === "alasso") {
      lasso.current = [raw];
      return true;
    }
    if (tool === "sameStyle") {
      void sameStyle(raw);
      return true;
    }
    if (tool === "count") {
      const host = hostFor("count") ?? freshItem("count", state.meas);
      const r = countClick(host, page, s.pt, zoom, Math.min(ctx.sheet.width, ctx.sheet.height) / 150);
      change(replaceItem(state.meas, r.item));
      setSelected([host.id]);
      return true;
    }
    if (drawsPoints(tool)) {
      if (tool === "wall" && !m) {
        notify(translate(NEED_SCALE));
        return true;
      }
      place(s.pt, s.wallCm);
      return true;
    }
    if (tool === "circle3") {
      const pts = [...draw.points, s.pt];
      if (pts.length < 3) setDraw((d) => addClick(d, [s.pt]));
      else {
        setDraw(EMPTY_DRAW);
        const c = circumcircle(pts[0]!, pts[1]!, pts[2]!);
        if (c) addArea(circlePoly(c.c, c.r), { ell: true });
      }
      return true;
    }
    if (calib) return true;
    twoPoint(s.pt);
    drag.current = { start: s.pt, last: s.pt };
    return true;
  };

  // Resting the pointer in the room tool traces the room under it; a newer rest cancels the last.
  const schedulePreview = (raw: P) => {
    const job = previewJob.current;
    if (job) {
      clearTimeout(job.timer);
      job.abort.abort();
    }
    previewJob.current = null;
    if (tool !== "room" || !scale) return;
    if (preview && preview.polys.some((poly) => pointIn(raw, poly.map((q) => [q.x, q.y] as P)))) return;
    const abort = new AbortController();
    const timer = setTimeout(() => {
      previewRoom(ctx.doc, page, scale, raw, ctx.sheet, abort.signal).then((r) => !abort.signal.aborted && setPreview(r), () => undefined);
    }, PREVIEW_MS);
    previewJob.current = { timer, abort };
  };

  // The online reading needs a confirmed scale; without one the scale entry opens with the current one.
  const onlineRoom = async (raw: P) => {
    if (!scale) return;
    const confirmed = state.scales.has(page) || (await resolveScale(ctx.doc, page).then(scaleConfirmed, () => false));
    if (!confirmed) {
      setTool("calib");
      setScaleText(String(scale));
      notify(translate("أكّد مقياس اللوحة أولاً: قِس بُعداً معروفاً أو اكتب المقياس."));
      return;
    }
    try {
      await readRoomOnline({ doc: ctx.doc, page, scale, session, at: raw, size: ctx.sheet, title: ctx.title ?? "", notify, select: (id) => setSelected([id]) });
    } catch (err) {
      notify(errorMessage(err));
    }
  };

  const move = (raw: P) => {
    schedulePreview(raw);
    const s = snapped(raw, tool, draw.points);
    setCursor(s.pt);
    setSnapKind(s.kind);
    setWallAt(s.wallCm ?? null);
    const path = lasso.current;
    if (path) {
      const last = path[path.length - 1]!;
      if (dist(last, raw) * zoom >= 3) {
        path.push(raw);
        setDraw({ points: [...path], clicks: [path.length] });
      }
    }
    if (boxRef.current) setSelBox([boxRef.current[0], raw]);
    const ed = edit.current;
    if (ed && (ed.moved || dist(ed.from, raw) * zoom > 3)) {
      // The first movement takes the undo point; the rest of the drag is one step.
      if (!ed.moved) {
        session.change({ meas: [...ed.before] }, "m");
        // With Alt the selected shapes are copied first and the copies move.
        if (ed.copy && ed.press.kind === "move") {
          const c = copiesForDrag(ed.before, ed.press.ids, page);
          ed.before = c.meas;
          ed.press = { ...ed.press, refs: c.refs };
        }
      }
      ed.moved = true;
      const at = ed.press.kind === "vertex" ? snapped(raw, "poly", []).pt : raw;
      session.change({ meas: dragTo(ed.before, ed.press, page, ed.from, raw, at, zoom, ed.segs) }, null);
    }
    const d = drag.current;
    if (d?.sep) {
      session.change({ seps: moveSep(state.seps, d.sep.at, d.sep.part, [raw[0] - d.last[0], raw[1] - d.last[1]]) }, null);
      d.last = raw;
    }
  };

  const up = (raw: P) => {
    const ed = edit.current;
    edit.current = null;
    // A press on the selection that did not move is a click.
    if (ed && !ed.moved) selectAt(raw, false);
    if (ed) return;
    const box = boxRef.current;
    if (box) {
      setSelBox(null);
      if (dist(box[0], raw) * zoom > 6) {
        const refs = boxSelect(drawn, page, box[0], raw);
        setSelected((now) => [...now, ...refs.map((r) => r.id)]);
        const n = selectionNotice(refs);
        if (n) notify(n.notice);
      }
      return;
    }
    const path = lasso.current;
    lasso.current = null;
    if (path) {
      setDraw(EMPTY_DRAW);
      addArea(path);
      return;
    }
    const d = drag.current;
    drag.current = null;
    if (!d || d.sep) return;
    // A drag is a rectangle or circle from where it began to where it ends.
    if ((tool === "arect" || tool === "acircle" || tool === "sep" || tool === "erase") && draw.points.length === 1 && dist(d.start, raw) * zoom > 6) {
      twoPoint(snapped(raw, tool, draw.points).pt);
    }
  };

  const zoomBy = (f: number) => ctx.setView((v) => ({ ...v, zoom: clampZoom(v.zoom * f) }));

  const deleteSelection = () => {
    if (selVertex && selected.includes(selVertex.ref.id)) {
      const r = removeVertex(state.meas, selVertex);
      setSelVertex(null);
      if (r && "refused" in r) return notify(r.refused);
      if (r) return change(r.meas);
    }
    if (selDim !== null) {
      session.change({ dims: state.dims.filter((_, i) => i !== selDim) }, "a");
      setSelDim(null);
      notify(translate("حُذف البُعد. للتراجع اضغط Ctrl+Z."));
      return;
    }
    if (selSep !== null) {
      session.change({ seps: state.seps.filter((_, i) => i !== selSep) }, "a");
      setSelSep(null);
      return;
    }
    if (selected.length === 0) return;
    const locked = state.meas.filter((x) => selected.includes(x.id) && x.locked === true);
    if (locked.length > 0) {
      notify(translate("البند مقفل فلا يُحذف. افتح قفله أولاً (Ctrl+L)."));
      return;
    }
    change(state.meas.filter((x) => !selected.includes(x.id)));
    setSelected([]);
  };

  const offsetSelected = (cm: number) => {
    const item = current("area");
    if (!item || !m) return notify(translate(m ? "حدّد مساحة أولاً." : NEED_SCALE));
    const areas = areasOf(item).map((s) => (s.page === page && !s.sub ? { ...s, poly: offsetOutline(s.poly, cm, m) } : s));
    change(state.meas.map((x) => (x.id === item.id ? { ...item, areas } : x)));
  };

  // One click collects every line of the clicked line's style on the sheet into a new length item.
  const sameStyle = async (raw: P) => {
    let styled: Awaited<ReturnType<typeof styledSegments>> = [];
    try {
      styled = await styledSegments(ctx.doc, page);
    } catch {
      styled = [];
    }
    const tol = 8 / zoom;
    let best: (typeof styled)[number] | null = null, bd = tol;
    for (const g of styled) {
      const dx = g.x1 - g.x0, dy = g.y1 - g.y0, l2 = dx * dx + dy * dy;
      const t = l2 ? Math.max(0, Math.min(1, ((raw[0] - g.x0) * dx + (raw[1] - g.y0) * dy) / l2)) : 0;
      const d = Math.hypot(raw[0] - g.x0 - t * dx, raw[1] - g.y0 - t * dy);
      if (d <= bd) { bd = d; best = g; }
    }
    if (!best) return;
    const same = styled.filter((g) => g.key === best!.key);
    const lines = same.map((g) => ({ page, pts: [[g.x0, g.y0], [g.x1, g.y1]] as P[] }));
    const list = session.state.meas;
    const item = { ...freshItem("length", list), lines };
    change([...list, item]);
    setSelected([item.id]);
    const total = m ? round2(lengthQuantity(lines, () => scale)).toFixed(2) : null;
    notify(total ? translate("جُمع {n} خطاً من النمط نفسه بطول {v} م.", { n: lines.length, v: total }) : translate("جُمع {n} خطاً من النمط نفسه.", { n: lines.length }));
  };

  // Arrow keys move the selection by one screen pixel, ten with Shift.
  const nudge = (dx: number, dy: number) => {
    const d: P = [dx / zoom, dy / zoom];
    const sh = (q: P): P => [q[0] + d[0], q[1] + d[1]];
    if (selSep !== null) return session.change({ seps: moveSep(state.seps, selSep, "whole", d) }, "a");
    if (!selected.length) return;
    change(state.meas.map((x) => {
      if (!selected.includes(x.id) || x.locked === true) return x;
      const next: Meas = { ...x };
      if (Array.isArray(x.areas)) next.areas = areasOf(x).map((a) => (a.page === page ? { ...a, poly: a.poly.map(sh) } : a));
      if (Array.isArray(x.lines)) next.lines = linesOf(x).map((l) => (l.page === page ? { ...l, pts: l.pts.map(sh) } : l));
      if (Array.isArray(x.hits)) {
        next.hits = (x.hits as Record<string, unknown>[]).map((h) => {
          if (h.page !== page || typeof h.cx !== "number" || typeof h.cy !== "number") return h;
          const box = Array.isArray(h.box) && h.box.length === 4 ? (h.box as number[]).map((v, i) => v + d[i % 2]!) : h.box;
          return { ...h, cx: h.cx + d[0], cy: h.cy + d[1], box };
        });
      }
      return next;
    }));
  };

  const handlers: Partial<Record<Action, (arg?: number) => void>> = {
    rotate: ctx.rotateLeft,
    delete: deleteSelection,
    deduct: () => {
      setDeduct((d) => !d);
      notify(translate(deduct ? "انتهى وضع الخصم." : "وضع الخصم: تُطرح المساحات التالية من البند المحدد"));
    },
    zoomfit: ctx.fitView,
    zoomin: () => zoomBy(1.4),
    zoomout: () => zoomBy(1 / 1.4),
    undo: () => notify(session.undo() ?? translate("لا شيء للتراجع عنه.")),
    redo: () => notify(session.redo() ?? translate("لا شيء لإعادته.")),
    offset: (arg) => (arg === undefined ? setCmd("OF ") : offsetSelected(arg)),
    osnap: () => updateSettings({ ...settings, snap: !settings.snap }),
    ortho: () => updateSettings({ ...settings, ortho: !settings.ortho }),
    help: () => setHelp((h) => !h),
    zoomsel: () => zoomToSelection(),
    copy: () => {
      const item = state.meas.find((x) => x.id === selected[selected.length - 1]);
      const c = item ? copyShapes(item, page) : null;
      if (!c) return notify(translate("حدّد شكلاً أولاً."));
      setClip(c);
      notify(translate("نُسخ الشكل. Ctrl+V يلصقه بنداً جديداً، وCtrl+Shift+V يضيفه إلى البند نفسه."));
    },
    close: () => finish(),
    ...(ctx.compare ? { compare: ctx.compare } : {}),
    ...(ctx.toggleBrowser ? { browser: ctx.toggleBrowser } : {}),
    ...(ctx.toggleLayers ? { layers: ctx.toggleLayers } : {}),
    save: () => {
      void session.flush().then((ok) => notify(ok ? translate("حُفظ الحصر.") : session.saveError ?? translate("تعذّر حفظ الحصر.")));
    },
  };
  for (const [a, t] of Object.entries(TOOL_OF)) handlers[a as Action] = () => setTool(t!);

  const available = (a: Action) => a in handlers || commandHandler(a) !== undefined;

  const run = (a: Action, arg?: number) => {
    setLastCmd(a);
    const own = handlers[a];
    if (own) return own(arg);
    commandHandler(a)?.({ session, page, selected });
  };

  // Typed lengths while drawing, and typed rectangles while one is being dragged.
  const typed = (text: string): boolean => {
    const start = lastPoint(draw);
    if (!start || !cursor) return false;
    if (tool === "arect" && /[x×*,]/i.test(text)) {
      if (!m) return notify(translate(NEED_SCALE)), true;
      const corner = typedRect(text, start, cursor, m);
      if (!corner) return false;
      twoPoint(corner);
      return true;
    }
    const v = readNumber(text);
    if (v === null || !drawsPoints(tool)) return false;
    if (!m) return notify(translate(NEED_SCALE)), true;
    const first = draw.points[0]!;
    const toward = tool === "poly" && draw.points.length >= 3 && dist(cursor, first) * zoom <= 8 ? first : cursor;
    const p = pointAt(start, toward, v, m);
    if (p) setDraw((d) => addClick(d, [p]));
    return true;
  };

  const enter = () => {
    const text = cmd;
    setCmd("");
    if (typed(text)) return;
    const r = resolve(text, available);
    if (r.kind === "repeat") {
      if (lastCmd) run(lastCmd);
      return;
    }
    if (r.kind === "unknown") {
      notify(translate("أمر غير معروف: {c}", { c: r.text }));
      return;
    }
    run(r.action, r.arg);
  };

  const applyTypedScale = () => {
    const r = readScale(scaleText);
    if (r.ok) {
      session.change({ scales: new Map(state.scales).set(page, r.scale) }, null);
      notify(translate("صار مقياس اللوحة 1:{n}.", { n: r.scale }));
      setScaleText("");
    } else if (r.reason === "range") notify(translate("المقياس الناتج 1:{n} خارج المدى المقبول (1:5 إلى 1:500)، فلم يُعتمد.", { n: r.value ?? 0 }));
    else notify(translate("اكتب طولاً موجباً."));
  };

  const applyCalibration = () => {
    if (!calib) return;
    const len = readLength(calibText, calibUnit);
    const r = len ? calibrate(calib.a, calib.b, len.value, len.unit) : { ok: false as const, reason: "length" as const };
    if (r.ok) {
      session.change({ scales: new Map(state.scales).set(page, r.scale) }, null);
      notify(translate("صار مقياس اللوحة 1:{n}.", { n: r.scale }));
      setCalib(null);
      setToolState("select");
    } else if (r.reason === "range") notify(translate("المقياس الناتج 1:{n} خارج المدى المقبول (1:5 إلى 1:500)، فلم يُعتمد.", { n: r.value ?? 0 }));
    else if (r.reason === "short") notify(translate("النقطتان متقاربتان جداً. قِس بُعداً أطول."));
    else notify(translate("اكتب طولاً موجباً."));
  };

  // The keyboard of the canvas: tool keys, two-letter commands and the shortcuts.
  const onKey = (e: KeyboardEvent) => {
    if (inField(e.target) || inDialog(e.target)) return;
    const ctrl = e.ctrlKey || e.metaKey;
    const k = e.key;
    if ((k === "Enter" || k === " ") && onButton(e.target)) return;
    if (k === " ") { space.current = true; return; }
    if (ctrl && (k === "z" || k === "Z") && !e.shiftKey) { e.preventDefault(); return run("undo"); }
    if (ctrl && (k === "y" || k === "Y" || ((k === "z" || k === "Z") && e.shiftKey))) { e.preventDefault(); return run("redo"); }
    if (ctrl && (k === "l" || k === "L")) {
      e.preventDefault();
      if (e.shiftKey) return change(state.meas.map((x) => (x.locked ? { ...x, locked: false } : x)));
      const ids = new Set(selected);
      if (ids.size === 0) return;
      const lock = !state.meas.some((x) => ids.has(x.id) && x.locked === true);
      return change(state.meas.map((x) => (ids.has(x.id) ? { ...x, locked: lock } : x)));
    }
    if (ctrl && (k === "c" || k === "C") && !window.getSelection()?.toString()) {
      const item = state.meas.find((x) => x.id === selected[selected.length - 1]);
      const c = item ? copyShapes(item, page) : null;
      if (!c) return;
      e.preventDefault();
      setClip(c);
      return notify(translate("نُسخ الشكل. Ctrl+V يلصقه بنداً جديداً، وCtrl+Shift+V يضيفه إلى البند نفسه."));
    }
    if (ctrl && (k === "v" || k === "V")) {
      if (!clip) return;
      e.preventDefault();
      setPlacing({ turns: 0, mirror: false, same: e.shiftKey });
      return notify(translate("انقر حيث تضع النسخة. R يدوّرها 90°، وM يعكسها، وEscape يلغي."));
    }
    if (placing && !ctrl && (k === "r" || k === "R")) {
      e.preventDefault();
      return setPlacing({ ...placing, turns: placing.turns + (e.shiftKey ? 3 : 1) });
    }
    if (placing && !ctrl && (k === "m" || k === "M")) {
      e.preventDefault();
      return setPlacing({ ...placing, mirror: !placing.mirror });
    }
    if (ctrl && (k === "a" || k === "A")) {
      e.preventDefault();
      return setSelected(state.meas.filter((x) => x.locked !== true && onSheet(x, page)).map((x) => x.id));
    }
    if (ctrl || e.altKey) return;
    if (k === "F3") { e.preventDefault(); return run("osnap"); }
    if (k === "F8") { e.preventDefault(); return run("ortho"); }
    if (k === "F2") {
      const id = selected[selected.length - 1];
      const to = renameHandler();
      if (id && to) { e.preventDefault(); to(id); }
      return;
    }
    if (k === "Escape") {
      if (placing) return setPlacing(null);
      if (draw.points.length || calib || picked.length) return reset();
      if (selected.length || selSep !== null || selDim !== null) { setSelected([]); setSelSep(null); setSelDim(null); return; }
      if (deduct) return setDeduct(false);
      return setToolState("select");
    }
    if (k === "Enter") {
      e.preventDefault();
      if (draw.points.length || picked.length) return finish();
      return cmdInput.current?.focus();
    }
    if (k === "Backspace" && (draw.points.length || picked.length)) {
      e.preventDefault();
      if (tool === "pick") return setPicked((p) => p.slice(0, -1));
      return setDraw(undoClick);
    }
    if (k === "Delete" || k === "Backspace") { e.preventDefault(); return deleteSelection(); }
    // Tab walks the shapes under the last click: lines first, then the smallest shape.
    if (k === "Tab" && tool === "select" && !onButton(e.target)) {
      const next = cycle(under.current.cands, under.current.at, e.shiftKey ? -1 : 1);
      if (next) {
        e.preventDefault();
        under.current = { ...under.current, at: next };
        setSelected([next.id]);
        const name = state.meas.find((x) => x.id === next.id)?.name;
        notify(translate("الشكل {i} من {n} تحت المؤشر: «{e}». Tab للتالي.", { i: under.current.cands.indexOf(next) + 1, n: under.current.cands.length, e: typeof name === "string" ? name : "" }));
        return;
      }
    }
    if (k === "?") return run("help");
    const arrow = { ArrowLeft: [-1, 0], ArrowRight: [1, 0], ArrowUp: [0, -1], ArrowDown: [0, 1] }[k];
    if (arrow) {
      e.preventDefault();
      const f = e.shiftKey ? 10 : 1;
      return nudge(arrow[0]! * f, arrow[1]! * f);
    }
    if (/^[0-9]$/.test(k) && draw.points.length && (drawsPoints(tool) || tool === "arect")) {
      e.preventDefault();
      setCmd(k);
      cmdInput.current?.focus();
      return;
    }
    if (e.shiftKey && (k === "Z" || k === "z")) return zoomToSelection();
    if (k.length !== 1 || !/[a-z]/i.test(k)) return;
    const p = pending.current;
    if (p) {
      clearTimeout(p.timer);
      pending.current = null;
      const a = twoLetterAction(p.key, k);
      if (a) {
        e.preventDefault();
        return a === "offset" ? (setCmd("OF "), cmdInput.current?.focus()) : run(a);
      }
      singleKey(p.key);
    }
    if (startsTwoLetter(k)) {
      pending.current = { key: k, timer: setTimeout(() => { pending.current = null; singleKey(k); }, TWO_LETTER_WAIT_MS) };
      return;
    }
    singleKey(k);
  };

  const singleKey = (k: string) => {
    const a = actionForKey(k, bindings(loadOverrides(store())));
    if (a === "erase") {
      if (commandHandler("erase")) setTool("erase");
    } else if (a && a in TOOL_OF) setTool(TOOL_OF[a as Action]!);
  };

  const zoomToSelection = () => {
    const pts = state.meas.filter((x) => selected.includes(x.id)).flatMap((x) => [
      ...areasOf(x).filter((s) => s.page === page).flatMap((s) => s.poly),
      ...linesOf(x).filter((s) => s.page === page).flatMap((s) => s.pts),
    ]);
    if (!pts.length) return;
    const xs = pts.map((p) => p[0]), ys = pts.map((p) => p[1]);
    const w = Math.max(4, Math.max(...xs) - Math.min(...xs)), h = Math.max(4, Math.max(...ys) - Math.min(...ys));
    const zoom = clampZoom(Math.min(ctx.viewSize.w, ctx.viewSize.h) / 1.5 / Math.max(w, h));
    ctx.setView(() => ({ zoom, cx: (Math.max(...xs) + Math.min(...xs)) / 2, cy: (Math.max(...ys) + Math.min(...ys)) / 2 }));
  };

  const keyRef = useRef(onKey);
  keyRef.current = onKey;
  useEffect(() => {
    const kd = (e: KeyboardEvent) => keyRef.current(e);
    const ku = (e: KeyboardEvent) => { if (e.key === " ") space.current = false; };
    window.addEventListener("keydown", kd);
    window.addEventListener("keyup", ku);
    return () => {
      window.removeEventListener("keydown", kd);
      window.removeEventListener("keyup", ku);
      if (pending.current) clearTimeout(pending.current.timer);
      if (previewJob.current) {
        clearTimeout(previewJob.current.timer);
        previewJob.current.abort.abort();
      }
    };
  }, []);

  const sel = state.meas.find((x) => x.id === selected[selected.length - 1]);
  const qty = sel ? quantityText(sel, scaleOf) : null;
  const sugg = cmd.trim() ? suggestions(cmd, available) : [];

  const toolbar = (
    <div className="tk-tools" role="toolbar" aria-label={translate("أدوات القياس")}>
      {TOOL_LABELS.filter(([t]) => t !== "erase" || commandHandler("erase")).map(([t, label]) => (
        <button key={t} type="button" aria-pressed={tool === t} data-tool={t} onMouseDown={(e) => e.preventDefault()} onClick={() => setTool(t)}>{translate(label)}</button>
      ))}
      <label><input type="checkbox" checked={settings.snap} onChange={() => run("osnap")} /> {translate("الالتقاط بخطوط الرسم")}</label>
      <details className="tk-osnap">
        <summary>{translate("أنواع الالتقاط")}</summary>
        {(Object.keys(SNAP_NAMES) as SnapKind[]).map((k) => (
          <label key={k}><input type="checkbox" checked={settings.osnap[k]} onChange={() => updateSettings({ ...settings, osnap: { ...settings.osnap, [k]: !settings.osnap[k] } })} /> {translate(SNAP_NAMES[k])}</label>
        ))}
        <label><input type="checkbox" checked={settings.plinner} onChange={() => updateSettings({ ...settings, plinner: !settings.plinner })} /> {translate("الأشكال من خطوط الجدران على وجهها الداخلي")}</label>
      </details>
      <label><input type="checkbox" checked={settings.ortho} onChange={() => run("ortho")} /> {translate("الرسم المتعامد")}</label>
      <label><input type="checkbox" checked={deduct} onChange={() => run("deduct")} /> {translate("وضع الخصم")}</label>
      <label title={translate("يدوّر كل ركن بنصف القطر المكتوب عند إنهاء الشكل، كمنحنيات تقاطعات الطرق.")}>
        <input type="checkbox" checked={rounding} onChange={() => setRounding((r) => !r)} /> {translate("دوّر الأركان")}
      </label>
      {rounding && (
        <>
          <input className="tk-radius" aria-label={translate("نصف القطر (سم)")} value={radius} onChange={(e) => setRadius(e.target.value)} />
          <button type="button" onClick={roundSelected}>{translate("دوّر أركان المحدد")}</button>
        </>
      )}
      <span className="tk-cmd">
        <input
          ref={cmdInput}
          data-testid="tk-command"
          aria-label={translate("سطر الأوامر")}
          value={cmd}
          list="tk-cmd-list"
          onChange={(e) => setCmd(e.target.value)}
          onKeyDown={(e) => {
            if (e.key === "Enter") { e.preventDefault(); enter(); }
            else if (e.key === "Escape") { setCmd(""); e.currentTarget.blur(); }
          }}
        />
        {sugg.length > 0 && (
          <ul className="tk-suggest">
            {sugg.map((c) => <li key={c.action}><button type="button" onClick={() => { setCmd(""); run(c.action); }}>{c.aliases[0]} · {translate(c.label)}</button></li>)}
          </ul>
        )}
      </span>
      {tool === "calib" && !calib && (
        <form className="tk-calib" onSubmit={(e) => { e.preventDefault(); applyTypedScale(); }}>
          <span>{translate("انقر طرفي بُعد معروف، أو اكتب المقياس:")}</span>
          <label>1: <input data-testid="tk-scale-typed" value={scaleText} onChange={(e) => setScaleText(e.target.value)} aria-label={translate("مقام المقياس")} /></label>
          <button type="submit">{translate("اعتمد المقياس")}</button>
        </form>
      )}
      {tool === "room" && <RoomOptionsBar typeId={roomTypeId} onType={setRoomTypeId} />}
      {tool === "wall" && <WallOptionsBar value={wallOpts} onChange={(v) => { setWallOpts(v); saveOptions(store(), WALL_KEY, v); }} />}
      {tool === "pick" && (
        <label title={translate("إزاحة حدود الشكل بعد الإغلاق: + للخارج، − للداخل (مثلاً محور الجدار ← وجه التشطيب)")}>
          {translate("إزاحة بعد الإغلاق (سم)")} <input className="tk-radius" value={plOffset} onChange={(e) => setPlOffset(e.target.value)} />
          <button type="button" disabled={picked.length < 3} onClick={closePicked}>{translate("يغلق الشكل من الخطوط المختارة (أو انقر أول خط، أو Enter).")}</button>
        </label>
      )}
      {calib && (
        <form className="tk-calib" onSubmit={(e) => { e.preventDefault(); applyCalibration(); }}>
          <label>{translate("الطول الحقيقي للبُعد")} <input data-testid="tk-calib-length" autoFocus value={calibText} onChange={(e) => setCalibText(e.target.value)} /></label>
          <select aria-label={translate("الوحدة")} value={calibUnit} onChange={(e) => setCalibUnit(e.target.value as LengthUnit)}>
            <option value="mm">{translate("مم")}</option>
            <option value="cm">{translate("سم")}</option>
            <option value="m">{translate("م")}</option>
          </select>
          <button type="submit">{translate("اعتمد المقياس")}</button>
        </form>
      )}
    </div>
  );

  const status = (
    <>
      {snapKind && <span className="tk-snap" data-testid="tk-snap">{translate(SNAP_NAMES[snapKind])}</span>}
      {wallAt !== null && <span className="tk-snap">{translate("محور جدار {t} سم", { t: wallAt })}</span>}
      {qty && <span data-testid="tk-quantity">{qty}</span>}
      {help && <HelpList onClose={() => setHelp(false)} />}
    </>
  );

  const overlay = (
    <Overlay
      meas={drawn} seps={state.seps} dims={state.dims} selDim={selDim} selBox={selBox} handles={tool === "select" ? handlesOf(state.meas, selected, page) : []} page={page} zoom={zoom} selected={selected} selSep={selSep} draw={draw} cursor={cursor}
      ghost={placing && clip && cursor ? ghostOf(clip, placing, cursor) : null}
      tool={tool} picked={picked} preview={tool === "room" ? preview : null} scale={scale} wallT={wallOpts.t} sheet={ctx.sheet}
    />
  );

  // A double click on an edge of the current item puts a point there.
  const dbl = (raw: P) => {
    if (tool !== "select") return;
    const r = insertAt(state.meas, selected, page, raw, zoom);
    if (!r) return;
    change(r.meas);
    setSelVertex(r.vertex);
  };

  return { tool, setTool, down, move, up, dbl, toolbar, overlay, status };
}

// Outside the account provider (tests of the canvas alone) nobody is signed in.
function useSignedIn(): boolean {
  try {
    const a = useAccount();
    return a.account !== null && !a.offline;
  } catch {
    return false;
  }
}

function onSheet(x: Meas, page: number): boolean {
  return areasOf(x).some((s) => s.page === page) || linesOf(x).some((s) => s.page === page)
    || (Array.isArray(x.hits) && (x.hits as { page?: unknown }[]).some((h) => h.page === page));
}

function quantityText(x: Meas, scaleOf: (p: number) => number | null): string | null {
  const name = String(x.name ?? "");
  if (x.kind === "area") return translate("«{n}»: {v} م²", { n: name, v: round2(areaQuantity(areasOf(x), scaleOf)).toFixed(2) });
  if (x.kind === "length") return translate("«{n}»: {v} م.ط", { n: name, v: round2(lengthQuantity(linesOf(x), scaleOf)).toFixed(2) });
  if (x.kind === "count") {
    const off = new Set(Array.isArray(x.off) ? x.off : []);
    const n = (Array.isArray(x.hits) ? x.hits : []).filter((_, i) => !off.has(i)).length;
    return translate("«{n}»: {v} عدد", { n: name, v: n });
  }
  return null;
}

const pointIn = (p: P, poly: readonly P[]) => {
  let inside = false;
  for (let i = 0, j = poly.length - 1; i < poly.length; j = i++) {
    const [xi, yi] = poly[i]!, [xj, yj] = poly[j]!;
    if ((yi > p[1]) !== (yj > p[1]) && p[0] < ((xj - xi) * (p[1] - yi)) / (yj - yi) + xi) inside = !inside;
  }
  return inside;
};

function nearLine(p: P, pts: readonly P[], tol: number): boolean {
  for (let i = 1; i < pts.length; i++) {
    const a = pts[i - 1]!, b = pts[i]!;
    const dx = b[0] - a[0], dy = b[1] - a[1], l2 = dx * dx + dy * dy;
    const t = l2 ? Math.max(0, Math.min(1, ((p[0] - a[0]) * dx + (p[1] - a[1]) * dy) / l2)) : 0;
    if (Math.hypot(p[0] - a[0] - t * dx, p[1] - a[1] - t * dy) <= tol) return true;
  }
  return false;
}

/** The item under the pointer: a line near it first, else the smallest area around it. */
export function itemAt(list: readonly Meas[], page: number, p: P, tol: number): string | null {
  for (let i = list.length - 1; i >= 0; i--) {
    const x = list[i]!;
    if (x.locked === true || x.hidden === true) continue;
    if (linesOf(x).some((l) => l.page === page && nearLine(p, l.pts, tol))) return x.id;
  }
  let best: { id: string; a: number } | null = null;
  for (const x of list) {
    if (x.locked === true || x.hidden === true) continue;
    for (const s of areasOf(x)) {
      if (s.page !== page || !Array.isArray(s.poly) || !pointIn(p, s.poly)) continue;
      const xs = s.poly.map((q) => q[0]), ys = s.poly.map((q) => q[1]);
      const a = (Math.max(...xs) - Math.min(...xs)) * (Math.max(...ys) - Math.min(...ys));
      if (!best || a < best.a) best = { id: x.id, a };
    }
  }
  return best?.id ?? null;
}

const BINDING_LABELS: Record<keyof typeof BUILT_IN_KEYS, string> = {
  select: textKey("تحديد"), pan: textKey("تحريك اللوحة"), arect: textKey("مساحة بمستطيل"), poly: textKey("مساحة بمضلع"),
  acircle: textKey("مساحة بدائرة من مركزها"), line: textKey("طول"), sameStyle: textKey("خطوط النمط نفسه"), erase: textKey("مربع استبعاد"),
};

// The single-key letters of the tools; a letter given to one tool leaves any other.
function KeyBindings() {
  const [overrides, setOverrides] = useState(() => loadOverrides(store()));
  const map = bindings(overrides);
  const save = (next: Map<string, string>) => {
    setOverrides(next);
    saveOverrides(store(), next);
  };
  return (
    <div className="tk-keys">
      <h4>{translate("مفاتيح الأدوات")}</h4>
      {(Object.keys(BUILT_IN_KEYS) as (keyof typeof BUILT_IN_KEYS)[]).map((a) => (
        <label key={a}>
          {translate(BINDING_LABELS[a])}{" "}
          <input className="tk-key" maxLength={1} value={map.get(a) ?? ""} aria-label={translate(BINDING_LABELS[a])}
            onChange={(e) => { const l = e.target.value.slice(-1); if (/^[a-z]$/i.test(l)) save(assignKey(overrides, a, l)); }} />
        </label>
      ))}
      <button type="button" onClick={() => save(new Map())}>{translate("أعد المفاتيح الأصلية")}</button>
    </div>
  );
}

function HelpList({ onClose }: { onClose: () => void }) {
  return (
    <div className="tk-help" role="dialog" aria-label={translate("قائمة الأوامر والاختصارات")}>
      <h3>{translate("قائمة الأوامر والاختصارات")}</h3>
      <table>
        <tbody>
          {COMMANDS.map((c) => <tr key={c.action}><td><bdi>{c.aliases.join("، ")}</bdi></td><td>{translate(c.label)}</td></tr>)}
        </tbody>
      </table>
      <KeyBindings />
      <p>{translate("Enter يُنهي الشكل، Backspace يحذف آخر نقطة، Escape يلغي، F3 الالتقاط، F8 الرسم المتعامد، Ctrl+Z تراجع، Ctrl+Y إعادة، Ctrl+L قفل البند.")}</p>
      <button type="button" onClick={() => window.print()}>{translate("اطبع")}</button>
      <button type="button" onClick={onClose}>{translate("أغلق")}</button>
    </div>
  );
}

function ghostOf(clip: Clip, how: Placing, at: P): P[][] {
  const f = placePoint(clip, how, at);
  return [...clip.areas.map((s) => s.poly.map(f)), ...clip.lines.map((s) => s.pts.map(f))];
}

interface OverlayProps {
  ghost: P[][] | null;
  preview: TracedRoom | null;
  meas: readonly Meas[];
  dims: readonly Record<string, unknown>[];
  selDim: number | null;
  selBox: [P, P] | null;
  handles: readonly P[];
  seps: readonly Record<string, unknown>[];
  page: number;
  zoom: number;
  selected: readonly string[];
  selSep: number | null;
  draw: DrawState;
  cursor: P | null;
  tool: Tool;
  picked: readonly Side[];
  scale: number | null;
  wallT: number;
  sheet: { width: number; height: number };
}

const ptsAttr = (pts: readonly P[]) => pts.map((p) => `${p[0]},${p[1]}`).join(" ");

function Overlay(p: OverlayProps) {
  const px = 1 / p.zoom;
  const m = p.scale ? metresPerPoint(p.scale) : null;
  const preview: P[] = p.cursor ? [...p.draw.points, p.cursor] : p.draw.points;
  const first = p.draw.points[0];
  return (
    <svg className="tk-overlay" width={p.sheet.width} height={p.sheet.height} viewBox={`0 0 ${p.sheet.width} ${p.sheet.height}`} data-testid="tk-overlay">
      {p.meas.map((x) => {
        const color = typeof x.color === "string" ? x.color : "#d97706";
        const sel = p.selected.includes(x.id);
        const wall = x.wall && typeof (x.wall as { t?: unknown }).t === "number" && m ? ((x.wall as { t: number }).t / 100) / m : null;
        return (
          <g key={x.id} data-item={x.id}>
            {areasOf(x).filter((s) => s.page === p.page && Array.isArray(s.poly)).map((s, i) => (
              <polygon key={`a${i}`} points={ptsAttr(s.poly)} fill={s.sub ? "#ffffff" : color} fillOpacity={s.sub ? 0.7 : 0.25}
                stroke={color} strokeWidth={(sel ? 3 : 1.5) * px} strokeDasharray={s.sub ? `${6 * px} ${4 * px}` : undefined} />
            ))}
            {linesOf(x).filter((s) => s.page === p.page && Array.isArray(s.pts)).map((s, i) => (
              <polyline key={`l${i}`} points={ptsAttr(s.pts)} fill="none" stroke={color} strokeOpacity={wall ? 0.45 : 1}
                strokeWidth={wall ?? (sel ? 4 : 2.5) * px} strokeLinejoin="round" />
            ))}
          </g>
        );
      })}
      {sepsOf(p.seps).filter((s) => s.page === p.page).map((s) => (
        <line key={`s${s.at}`} x1={s.a[0]} y1={s.a[1]} x2={s.b[0]} y2={s.b[1]} stroke="#dc2626"
          strokeWidth={(p.selSep === s.at ? 4 : 2.5) * px} strokeDasharray={`${8 * px} ${5 * px}`} />
      ))}
      {dimsOf(p.dims).filter((d) => d.page === p.page).map((d) => {
        const [a, b] = dimLine(d);
        const at = labelAt(d);
        const label = dimText(d, m);
        const w = (p.selDim === d.at ? 2.5 : 1.2) * px;
        return (
          <g key={`d${d.at}`} className="tk-dim">
            {d.kind === "lin" ? <line x1={a[0]} y1={a[1]} x2={b[0]} y2={b[1]} stroke="#7c3aed" strokeWidth={w} />
              : <polyline points={ptsAttr(d.c ? [d.b, d.a, d.c] : [d.a, d.b])} fill="none" stroke="#7c3aed" strokeWidth={w} />}
            {label && <text x={at[0]} y={at[1] - 3 * px} fontSize={12 * px} fill="#7c3aed" textAnchor="middle" stroke="#ffffff" strokeWidth={3 * px} paintOrder="stroke">{label}</text>}
          </g>
        );
      })}
      {p.ghost?.map((g, i) => <polyline key={`g${i}`} points={ptsAttr(g)} fill="none" stroke="#0891b2" strokeWidth={2 * px} strokeDasharray={`${4 * px} ${3 * px}`} />)}
      {p.preview?.polys.map((poly, i) => (
        <polygon key={`p${i}`} points={poly.map((q) => `${q.x},${q.y}`).join(" ")} fill="#16a34a" fillOpacity={0.12} stroke="#16a34a" strokeWidth={1.5 * px} strokeDasharray={`${5 * px} ${3 * px}`} />
      ))}
      {p.handles.map((q, i) => <rect key={`v${i}`} data-testid="tk-vertex" x={q[0] - 3.5 * px} y={q[1] - 3.5 * px} width={7 * px} height={7 * px} fill="#ffffff" stroke="#dc2626" strokeWidth={px} />)}
      {p.picked.map((s, i) => <line key={`k${i}`} x1={s.x0} y1={s.y0} x2={s.x1} y2={s.y1} stroke="#2563eb" strokeWidth={4 * px} />)}
      {preview.length > 0 && ((p.tool === "arect" || p.tool === "erase") && first && p.cursor ? (
        <polygon points={ptsAttr(rectPoly(first, p.cursor))} fill="#2563eb" fillOpacity={0.15} stroke="#2563eb" strokeWidth={1.5 * px} />
      ) : p.tool === "acircle" && first && p.cursor ? (
        <circle cx={first[0]} cy={first[1]} r={dist(first, p.cursor)} fill="#2563eb" fillOpacity={0.15} stroke="#2563eb" strokeWidth={1.5 * px} />
      ) : (
        <polyline points={ptsAttr(preview)} fill={p.tool === "poly" ? "#2563eb" : "none"} fillOpacity={0.15} stroke="#2563eb" strokeWidth={2 * px} />
      ))}
      {p.draw.points.map((q, i) => <rect key={`h${i}`} x={q[0] - 3.5 * px} y={q[1] - 3.5 * px} width={7 * px} height={7 * px} fill="#ffffff" stroke="#2563eb" strokeWidth={px} />)}
      {p.cursor && p.tool !== "select" && p.tool !== "pan" && (
        <circle cx={p.cursor[0]} cy={p.cursor[1]} r={4 * px} fill="none" stroke="#16a34a" strokeWidth={1.5 * px} />
      )}
      {p.selBox && (
        // Right to left takes what it touches (dashed), left to right what lies inside.
        <polygon points={ptsAttr(rectPoly(p.selBox[0], p.selBox[1]))} data-testid="tk-select-box" fill="#2563eb" fillOpacity={0.08}
          stroke="#2563eb" strokeWidth={px} strokeDasharray={p.selBox[1][0] < p.selBox[0][0] ? `${5 * px} ${3 * px}` : undefined} />
      )}
    </svg>
  );
}
