// The drawing canvas of an opened drawing: the sheets, pan and zoom, rotation, deleted sheets, the
// layers panel, the sheet's scale and the comparison with the previous version. The rules live in
// canvasRules.ts and the session; this only draws them.
import { useCallback, useEffect, useRef, useState, useSyncExternalStore, type PointerEvent, type ReactNode, type WheelEvent } from "react";
import { translate } from "../i18n";
import { ask } from "../shell/dialogs";
import { gated, pageTextBoxes, pageTextData, renderPage, sheetOrder, type Box, type PdfDoc } from "../plans/pdf";
import { mainDrawingArea, visibleSegments, type Segment } from "../plans/vectors";
import { resolveScale } from "../plans/scale";
import {
  asRotation, autoRotation, cadUnitNote, movedSheet, toScreen, compareImages, COMPARE_SIZE, deleteSheet, drawingAreaView, fit, pan, sameView, RENDER_SIZE, rotated, shapesOnSheet, showBoxView, textDirection, toPage, visibleSheets, withoutSheet, wheelFactor, zoomAt,
  type Rotation, type View,
} from "./canvasRules";
import { activeElementOf, canvasToolsOf, countElementOf, divisionsOf, panelToolsOf, useDiscipline } from "./catalogue/active";
import { CatalogueBar, type CatalogueChoice } from "./catalogue/CatalogueBar";
import { CountTools } from "./count/CountTools";
import { metresPerPoint } from "./document";
import { ExportMenu } from "./exports/ExportMenu";
import { SavedViews } from "./SavedViews";
import { ViewMenu } from "./ViewMenu";
import { LayerPanel, TEXT_KEY } from "./LayerPanel";
import { SharpLayer, SideSheet } from "./SheetViews";
import type { OpenedDrawing } from "./opening";
import type { TakeoffSession } from "./session";
import { useMeasure } from "./measure/useMeasure";
import { hiddenImages } from "./measure/hiding";
import { copyToSheet, handOver, pasteHanded, type HandedCopy } from "./measure/copySheet";
import { CopySheetDialog } from "./measure/CopySheetDialog";
import { selectionOf, setSelection, useSelection } from "./measure/selection";
import { elementById, OWN_RIBBON } from "./catalogue/catalogue";
import { setElementTaker } from "./measure/hooks";
import { redetectDoors, setRoomDoorFinder } from "./walls/roomDoors";
import type { Meas } from "./document";
import { countStops, itemView, nextStop, rowItem } from "./showItem";
import { RoomBrowser } from "./items/RoomBrowser";
import type { QtyRow } from "./items/rows";

export interface WorkspaceProps {
  drawing: OpenedDrawing;
  session: TakeoffSession;
  shownName: string;
  /** The previous version's PDF, when this drawing revises one whose file can be read. */
  previous?: () => Promise<PdfDoc>;
  startCompare?: boolean;
  onRevision: () => void;
  onClose: () => void;
  /** The item list beside the canvas; `notify` shows a notice in the workspace, `show` brings a box of a sheet into view. */
  sidePanel?: (notify: (message: string) => void, show: (page: number, box: [number, number, number, number]) => void) => ReactNode;
  /** The project and company names and the company logo, for the exported files. */
  exportInfo?: { project: string; company: string; logo?: unknown };
  /** The page's own controls beside the sheets (the project's drawings, the backups). */
  pageTools?: (notify: (message: string) => void) => ReactNode;
  /** The project's other drawings the selection can be copied to, and the hand-over of such a copy. */
  otherDrawings?: readonly { key: string; name: string }[];
  onCopyToDrawing?: (key: string, copy: HandedCopy) => void;
  /** Copies handed over from another drawing, pasted once at the middle of the view. */
  incoming?: HandedCopy | null;
  /** A line of the bill to show: its row id, its description and the drawing's rows as now. */
  focusRow?: { row: string; desc: string; rows: () => readonly QtyRow[] } | null;
  /** Saves the project the drawing belongs to (the typed QS); absent outside a project. */
  saveProject?: () => void;
}

function useSessionState(session: TakeoffSession) {
  return useSyncExternalStore((l) => session.subscribe(l), () => session.state);
}

const BROWSER_KEY = "brs-tk-browser";
const FADE_KEY = "brs-tk-fade";

function storedFade(): number {
  try {
    const v = Number(localStorage.getItem(FADE_KEY));
    return Number.isFinite(v) ? Math.min(85, Math.max(0, v)) : 0;
  } catch {
    return 0;
  }
}
const THUMB_SIZE = 260;
const NARROW = 900;
const ZOOM_DRAW_KEY = "brs-tk-zoomdraw";

function storedZoomDraw(): boolean {
  try {
    return localStorage.getItem(ZOOM_DRAW_KEY) !== "0";
  } catch {
    return true;
  }
}

function browserShown(): boolean {
  try {
    const v = localStorage.getItem(BROWSER_KEY);
    if (v === "1" || v === "0") return v === "1";
  } catch {
    // no storage: the default below
  }
  return typeof window !== "undefined" && window.innerWidth >= 1600;
}

function rememberBrowser(shown: boolean): void {
  try {
    localStorage.setItem(BROWSER_KEY, shown ? "1" : "0");
  } catch {
    // only the choice is lost
  }
}

// Thumbnails are made one after the other, only while the browser shows them.
function useThumbs(doc: PdfDoc, pages: readonly number[], on: boolean): ReadonlyMap<number, string> {
  const [thumbs, setThumbs] = useState<ReadonlyMap<number, string>>(new Map());
  const made = useRef(new Map<number, string>());
  const wanted = pages.join(",");
  useEffect(() => {
    if (!on) return;
    let live = true;
    (async () => {
      for (const p of pages) {
        if (!live) return;
        if (made.current.has(p)) continue;
        try {
          // after other batches of heavy renders, not beside them
          made.current.set(p, (await gated(() => renderPage(doc, p, THUMB_SIZE))).toDataURL("image/jpeg", 0.75));
        } catch {
          made.current.set(p, "");
        }
        if (live) setThumbs(new Map(made.current));
      }
    })();
    return () => { live = false; };
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [doc, wanted, on]);
  return thumbs;
}

export function Workspace({ drawing, session, shownName, previous, startCompare, onRevision, onClose, sidePanel, exportInfo, pageTools, focusRow, otherDrawings = [], onCopyToDrawing, incoming, saveProject }: WorkspaceProps) {
  const state = useSessionState(session);
  const pages = drawing.sheets.map((s) => s.index);
  const shown = visibleSheets(pages, state.drop);
  // Listed by floor, from the basement up to the roof, as their titles name them, unless the user set the order.
  const ordered = sheetOrder(drawing.sheets.map((s) => ({ key: String(s.index), floor: s.title })), state.sorder).map((k) => drawing.sheets.find((s) => String(s.index) === k)!);
  const moveSheet = (index: number, to: number) => {
    session.change({ sorder: movedSheet(ordered.map((s) => String(s.index)), String(index), to) }, null);
  };
  const dragged = useRef<number | null>(null);
  const [page, setPage] = useState(() => (shown.includes(session.page) ? session.page : shown[0] ?? 1));
  const sheet = drawing.sheets.find((s) => s.index === page) ?? drawing.sheets[0]!;
  const rot: Rotation = asRotation(state.rots.get(page));
  const box = useRef<HTMLDivElement>(null);
  const [size, setSize] = useState({ w: 800, h: 600 });
  const [sized, setSized] = useState(false);
  const [view, setView] = useState<View>({ zoom: 1, cx: sheet.width / 2, cy: sheet.height / 2 });
  const [image, setImage] = useState<string | null>(null);
  const [rendering, setRendering] = useState(false);
  const [scale, setScale] = useState<{ value: number | null; level: string } | null>(null);
  const [cursor, setCursor] = useState<[number, number] | null>(null);
  const [compare, setCompare] = useState<{ url: string | null; note: string | null } | null>(null);
  const [comparing, setComparing] = useState(Boolean(startCompare && previous));
  const [message, setMessage] = useState<string | null>(null);
  const [counting, setCounting] = useState(false);
  const [copying, setCopying] = useState(false);
  const [side, setSide] = useState(false);
  // White over the drawing so that the marks stand out, 0-85 %.
  const [fade, setFadeState] = useState(storedFade);
  const setFade = (v: number) => {
    setFadeState(v);
    try { localStorage.setItem(FADE_KEY, String(v)); } catch { /* only the choice is lost */ }
  };
  const drag = useRef<{ x: number; y: number } | null>(null);
  const [browser, setBrowser] = useState(browserShown);
  const [layersShown, setLayersShown] = useState(true);
  // Shown with the drawing the panel stays; opened again by the user it floats and closes by itself.
  const [layersFloat, setLayersFloat] = useState(false);
  // The catalogue element active in the tool bar: the items measured meanwhile carry it.
  const [choice, setChoice] = useState<CatalogueChoice | null>(null);
  const element = choice ? activeElementOf(choice.element, choice.chosen, choice.typed) : null;
  const panelOffered = choice ? panelToolsOf(choice.element) : [];
  const discipline = useDiscipline();
  // The browser's tabs: the sheets (their pictures made only while shown) and the rooms with their counts.
  const [tab, setTab] = useState<"sheets" | "rooms">("sheets");
  const thumbs = useThumbs(drawing.doc, shown, browser && tab === "sheets");
  // On a narrow window the browser lies over the sheet: it steps aside when it would cover a newly
  // selected shape, and comes back once the selection is cleared.
  const [narrow, setNarrow] = useState(() => typeof window !== "undefined" && window.innerWidth < NARROW);
  useEffect(() => {
    const on = () => setNarrow(window.innerWidth < NARROW);
    window.addEventListener("resize", on);
    return () => window.removeEventListener("resize", on);
  }, []);
  const nav = useRef<HTMLElement>(null);
  const stepAside = useRef(false);
  const showBrowser = (on: boolean) => {
    setBrowser(on);
    rememberBrowser(on);
  };
  // Opened again by the user, the layers panel floats and closes by itself.
  const toggleLayers = () => {
    setLayersFloat(true);
    setLayersShown((v) => !v);
  };

  const sizeNow = useRef(size);
  const fitOf = useRef({ width: sheet.width, height: sheet.height, rot });
  fitOf.current = { width: sheet.width, height: sheet.height, rot };
  useEffect(() => {
    const el = box.current;
    if (!el) return;
    const measure = () => {
      const next = { w: el.clientWidth || 800, h: el.clientHeight || 600 };
      const prev = sizeNow.current;
      sizeNow.current = next;
      setSize(next);
      // A view still at the fit stays the fit when the canvas changes size (a panel shown, the tool bar
      // wrapping): the sheet shows whole and the zoom to its drawing area still applies.
      const { width, height, rot: r } = fitOf.current;
      setView((v) => (sameView(v, fit(width, height, prev.w, prev.h, r)) ? fit(width, height, next.w, next.h, r) : v));
      setSized(true);
    };
    measure();
    const ro = typeof ResizeObserver !== "undefined" ? new ResizeObserver(measure) : null;
    ro?.observe(el);
    return () => ro?.disconnect();
  }, []);

  // Fit when a sheet is shown (once the canvas has its size) and when its rotation changes, unless a
  // shape on it is being shown. A resize of the canvas (the tool bar wrapping, a panel shown or hidden)
  // keeps the user's zoom and centre.
  const showOnFit = useRef<View | null>(null);
  useEffect(() => {
    if (!sized) return;
    // The canvas's latest size: a resize seen between the render and this effect is not yet in `size`.
    const now = sizeNow.current;
    setView(showOnFit.current ?? fit(sheet.width, sheet.height, now.w, now.h, rot));
    showOnFit.current = null;
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [page, rot, sized, sheet.width, sheet.height]);

  // Once per sheet and turn, a view still at the fit zooms to the sheet's main drawing area.
  const [zoomDraw, setZoomDrawState] = useState(storedZoomDraw);
  const setZoomDraw = (on: boolean) => {
    setZoomDrawState(on);
    try { localStorage.setItem(ZOOM_DRAW_KEY, on ? "1" : "0"); } catch { /* only the choice is lost */ }
  };
  const zoomedOnce = useRef(new Set<string>());
  useEffect(() => {
    const key = `${page}:${rot}`;
    if (!sized || !zoomDraw || zoomedOnce.current.has(key)) return;
    let live = true;
    visibleSegments(drawing.doc, page).then((segs) => {
      if (!live) return;
      zoomedOnce.current.add(key);
      const area = mainDrawingArea(segs, sheet.width, sheet.height);
      if (!area) return;
      const now = sizeNow.current;
      const f = fit(sheet.width, sheet.height, now.w, now.h, rot);
      const v = drawingAreaView(area, rot, now.w, now.h, f.zoom);
      if (v) setView((shown) => (sameView(shown, f) ? v : shown));
    }, () => undefined);
    return () => { live = false; };
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [page, rot, sized, zoomDraw]);

  /** Shows a box of a sheet (a shape of an item), switching sheets when needed. */
  const showBox = (p: number, b: [number, number, number, number], opts: { single?: boolean; span?: number; always?: boolean } = {}) => {
    const single = opts.single ?? (Math.abs(b[2] - b[0]) <= 4 && Math.abs(b[3] - b[1]) <= 4);
    // A tiny zoom puts nothing in sight, so the view always moves.
    const v = showBoxView(p === page && !opts.always ? view : { ...view, zoom: 0.0001 }, rot, size.w, size.h, b, single, opts.span);
    if (p === page) setView(v);
    else if (shown.includes(p)) {
      showOnFit.current = v;
      setPage(p);
    }
  };

  // Opened at a line of the bill: its item selected and shown, once the canvas has its size.
  const [selected] = useSelection(session);
  useEffect(() => {
    if (!focusRow || !sized) return;
    const m = rowItem(session.state.meas, focusRow.rows(), focusRow.row, focusRow.desc);
    const at = m && itemView(m, page, shown);
    if (!m || !at) {
      setMessage(translate("لم يُوجد بند هذا السطر على المخطط: «{d}».", { d: focusRow.desc || focusRow.row }));
      return;
    }
    setSelection(session, [m.id]);
    showBox(at.page, at.box, { single: at.single, span: 1.6, always: true });
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [focusRow, sized]);

  // Stepping through the counted positions of the selected count item, wrapping around.
  const stepItem = state.meas.find((x) => x.id === selected[selected.length - 1] && x.kind === "count");
  const stops = stepItem ? countStops(stepItem, shown) : [];
  const [stop, setStop] = useState<{ id: string; at: number } | null>(null);
  const stepAt = stop && stop.id === stepItem?.id ? stop.at : -1;
  const step = (dir: 1 | -1) => {
    if (!stepItem || !stops.length) return;
    const at = nextStop(stepAt, stops.length, dir);
    setStop({ id: stepItem.id, at });
    showBox(stops[at]!.page, stops[at]!.box, { single: true, always: true });
  };

  const selKey = selected.join("\n");
  useEffect(() => {
    if (!selected.length) {
      if (stepAside.current) setBrowser(true);
      stepAside.current = false;
      return;
    }
    if (!browser || !narrow || !nav.current || !box.current) return;
    const m = session.state.meas.find((x) => x.id === selected[selected.length - 1]);
    const at = m && itemView(m, page, [page]);
    if (!at) return;
    const c = box.current.getBoundingClientRect(), n = nav.current.getBoundingClientRect();
    const corners = [toScreen(view, rot, size.w, size.h, at.box[0], at.box[1]), toScreen(view, rot, size.w, size.h, at.box[2], at.box[3])];
    const x0 = c.left + Math.min(corners[0]![0], corners[1]![0]), x1 = c.left + Math.max(corners[0]![0], corners[1]![0]);
    const y0 = c.top + Math.min(corners[0]![1], corners[1]![1]), y1 = c.top + Math.max(corners[0]![1], corners[1]![1]);
    if (x0 < n.right && n.left < x1 && y0 < n.bottom && n.top < y1) {
      stepAside.current = true;
      setBrowser(false);
    }
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [selKey]);

  const hiddenKey = state.hidden.join("\n");
  const imagesKey = state.chidden.filter((k) => k.startsWith("i:")).join("\n");
  // The lines hidden by a click, once the measuring hook has found them on this sheet.
  const [removed, setRemoved] = useState<{ segs: readonly Segment[]; texts: readonly Box[] }>({ segs: [], texts: [] });
  useEffect(() => {
    let live = true;
    setRendering(true);
    const noText = state.chidden.includes(TEXT_KEY);
    const images = hiddenImages(state.chidden);
    (noText ? pageTextBoxes(drawing.doc, page) : Promise.resolve([])).then((all) => {
      const textBoxes = [...removed.texts, ...all];
      const skip = removed.segs.length || textBoxes.length || images.length ? { segs: removed.segs, textBoxes, images } : undefined;
      return renderPage(drawing.doc, page, RENDER_SIZE, undefined, state.hidden, skip);
    }).then((c) => {
      if (live) setImage(c.toDataURL("image/jpeg", 0.9));
    }, (err: unknown) => live && setMessage(err instanceof Error ? err.message : String(err))).finally(() => live && setRendering(false));
    return () => { live = false; };
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [drawing.doc, page, hiddenKey, removed, state.chidden.includes(TEXT_KEY), imagesKey]);

  useEffect(() => {
    let live = true;
    setScale(null);
    resolveScale(drawing.doc, page).then((r) => live && setScale({ value: r.scale, level: r.level }), () => live && setScale({ value: null, level: "unknown" }));
    return () => { live = false; };
  }, [drawing.doc, page]);

  useEffect(() => {
    if (!comparing || !previous) {
      setCompare(null);
      return;
    }
    let live = true;
    setCompare({ url: null, note: translate("يقارن بالنسخة السابقة…") });
    (async () => {
      const before = await previous();
      if (page > before.numPages) return { url: null, note: translate("اللوحة {n} غير موجودة في النسخة السابقة.", { n: page }) };
      const [a, b] = await Promise.all([renderPage(before, page, COMPARE_SIZE), renderPage(drawing.doc, page, COMPARE_SIZE)]);
      const out = document.createElement("canvas");
      out.width = b.width;
      out.height = b.height;
      const ctx = out.getContext("2d")!;
      // The earlier sheet is drawn at the current sheet's size so that the pixels line up.
      const ac = document.createElement("canvas");
      ac.width = b.width;
      ac.height = b.height;
      ac.getContext("2d")!.drawImage(a, 0, 0, b.width, b.height);
      const pa = ac.getContext("2d")!.getImageData(0, 0, b.width, b.height).data;
      const pb = b.getContext("2d")!.getImageData(0, 0, b.width, b.height).data;
      const img = ctx.createImageData(b.width, b.height);
      compareImages(pa, pb, img.data);
      ctx.putImageData(img, 0, 0);
      return { url: out.toDataURL("image/png"), note: null };
    })().then((r) => live && setCompare(r), (err: unknown) => live && setCompare({ url: null, note: err instanceof Error ? err.message : String(err) }));
    return () => { live = false; };
  }, [comparing, previous, page, drawing.doc]);

  // The first showing of a sheet without a stored rotation turns it so that most of its text reads across.
  const autoDone = useRef(new Set<number>());
  useEffect(() => {
    if (autoDone.current.has(page) || session.state.rots.has(page)) return;
    autoDone.current.add(page);
    (async () => {
      const turn = (await drawing.doc.getPage(page)).rotate;
      const { items } = await pageTextData(drawing.doc, page);
      // The text matrix is in PDF space (y up); the sheet is seen with y down and the page's own turn.
      return autoRotation(items.map((it) => ({
        dir: asRotation((textDirection(it.t[0] ?? 1, -(it.t[1] ?? 0)) + turn) % 360),
        chars: it.s.trim().length,
      })));
    })().then((r) => {
      // The session outlives a re-run of this effect; a rotation set meanwhile wins.
      if (r === null || session.state.rots.has(page)) return;
      session.change({ rots: new Map(session.state.rots).set(page, r) }, null);
      setMessage(translate("دُوّرت اللوحة {a}° لتُقرأ كتابتها.", { a: r }));
    }, () => undefined);
  }, [drawing.doc, page, session]);

  const onWheel = useCallback((e: WheelEvent<HTMLDivElement>) => {
    const r = e.currentTarget.getBoundingClientRect();
    setView((v) => zoomAt(v, rot, size.w, size.h, wheelFactor(e.deltaY, e.deltaMode, e.ctrlKey), e.clientX - r.left, e.clientY - r.top));
  }, [rot, size.w, size.h]);

  const pointAt = (e: PointerEvent<HTMLDivElement>) => {
    const r = e.currentTarget.getBoundingClientRect();
    return toPage(view, rot, size.w, size.h, e.clientX - r.left, e.clientY - r.top);
  };
  const onDown = (e: PointerEvent<HTMLDivElement>) => {
    if (e.button !== 0 && e.button !== 1) return;
    e.currentTarget.setPointerCapture?.(e.pointerId);
    if (measure.down(pointAt(e), e)) return;
    drag.current = { x: e.clientX, y: e.clientY };
  };
  const onMove = (e: PointerEvent<HTMLDivElement>) => {
    const at = pointAt(e);
    setCursor(at);
    measure.move(at);
    if (!drag.current) return;
    const dx = e.clientX - drag.current.x, dy = e.clientY - drag.current.y;
    drag.current = { x: e.clientX, y: e.clientY };
    setView((v) => pan(v, rot, dx, dy));
  };
  const onUp = (e: PointerEvent<HTMLDivElement>) => {
    drag.current = null;
    measure.up(pointAt(e));
  };

  const rotate = (dir: 1 | -1) => {
    const rots = new Map(state.rots);
    const next = rotated(rot, dir);
    rots.set(page, next);
    session.change({ rots }, null);
  };

  const removeSheet = async () => {
    const drop = deleteSheet(pages, state.drop, page);
    if (!drop) {
      setMessage(translate("لا تُحذف آخر لوحة باقية."));
      return;
    }
    // The sheet's take-off goes with it, so that nothing on a sheet no one sees is counted.
    const n = shapesOnSheet(state.meas, page);
    if (n > 0 && !(await ask(translate("على هذه اللوحة {n} شكلاً من الحصر تُحذف معها. أتحذف اللوحة؟", { n }), { danger: true, ok: translate("احذف اللوحة") }))) return;
    session.change({ drop, ...(n > 0 ? { meas: withoutSheet(session.state.meas, page) } : {}) }, "m");
    setPage(visibleSheets(pages, drop)[0]!);
  };

  const userScale = state.scales.get(page) ?? null;
  const scaleValue = userScale ?? scale?.value ?? null;
  const unit = cadUnitNote(drawing.keywords);
  const transform = `translate(${size.w / 2}px, ${size.h / 2}px) rotate(${rot}deg) scale(${view.zoom}) translate(${-view.cx}px, ${-view.cy}px)`;
  const m = scaleValue ? metresPerPoint(scaleValue) : null;
  // A typed command takes a catalogue element as its button does.
  const chooseElement = (id: string) => {
    const el = elementById(id);
    if (!el) return;
    setChoice({ element: el });
    const first = canvasToolsOf(el)[0];
    if (first) measure.setTool(first);
    setMessage(translate("«{e}» نشط: ما تقيسه الآن يأخذ اسمه.", { e: translate(el.label) }));
  };

  const copySelection = (dest: string, floor: string) => {
    setCopying(false);
    if (dest.startsWith("d:")) {
      const ids = selectionOf(session);
      const c = handOver(session.state.meas, ids, page, scaleValue, floor, shownName);
      if (!c) return setMessage(translate("لا أشكال محددة على هذه اللوحة للنسخ."));
      onCopyToDrawing?.(dest.slice(2), c);
      return;
    }
    const to = Number(dest.slice(2));
    const target = drawing.sheets.find((s) => s.index === to);
    if (!target) return;
    const r = copyToSheet(session.state.meas, selectionOf(session), { page, width: sheet.width, height: sheet.height, scale: scaleValue },
      { page: to, width: target.width, height: target.height, scale: state.scales.get(to) ?? null }, Date.now(), floor);
    if (!r.ids.length) return setMessage(translate("لا أشكال محددة على هذه اللوحة للنسخ."));
    session.change({ meas: r.meas }, "m");
    setPage(to);
    setSelection(session, r.ids);
    setMessage(r.spots && floor
      ? translate("نُسخ {n} موضعاً معدوداً إلى اللوحة {p} ({k} بنود جديدة بالدور المكتوب).", { n: r.spots, p: to, k: r.ids.length })
      : translate("نُسخ {n} شكلاً و{k} موضعاً معدوداً إلى اللوحة {p}: بنود جديدة محددة، حرّكها إن لم تقع على الرسم.", { n: r.shapes, k: r.spots, p: to }));
  };

  const measure = useMeasure({
    session, doc: drawing.doc, page, sheet, view, rot, viewSize: size, scale: scaleValue, setView,
    fitView: () => setView(fit(sheet.width, sheet.height, size.w, size.h, rot)), rotateLeft: () => rotate(-1), notify: setMessage,
    compare: previous ? () => setComparing((c) => !c) : undefined, title: sheet.title, element, catalogue: choice, toggleBrowser: () => showBrowser(!browser), toggleLayers,
    chooseElement, layers: drawing.layers, sheets: ordered, freshUsed: () => setChoice((c) => (c?.fresh ? { ...c, fresh: false } : c)),
    saveProject,
    copyToSheet: shown.length > 1 || otherDrawings.length > 0 ? () => (selectionOf(session).length ? setCopying(true) : setMessage(translate("حدّد شكلاً أولاً."))) : undefined,
  });

  // Copies from another drawing land at the middle of the view, at this sheet's scale, selected.
  const pasted = useRef<HandedCopy | null>(null);
  useEffect(() => {
    if (!incoming || pasted.current === incoming || !sized || scale === null) return;
    pasted.current = incoming;
    const r = pasteHanded(session.state.meas, incoming, { page, at: [view.cx, view.cy], scale: scaleValue }, Date.now());
    session.change({ meas: r.meas }, "m");
    setSelection(session, r.ids);
    setMessage(translate("لُصق {n} بنداً من «{d}» وسط الشاشة: اسحبها إلى مكانها على الرسم.", { n: r.ids.length, d: incoming.from }));
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [incoming, sized, scale]);

  useEffect(() => setRemoved({ segs: measure.removed, texts: measure.removedTexts }), [measure.removed, measure.removedTexts]);

  // "Add to this item" in the list: the item's element, when the ribbon shows it and its new shapes would join the item.
  const takeElement = useRef<(item: Meas, keepTool: boolean) => boolean>(() => false);
  takeElement.current = (item, keepTool) => {
    const el = elementById(item.el);
    if (!el || (el.disc !== discipline && OWN_RIBBON.has(el.disc))) return false;
    const chosen = el.items.find((i) => i.name === item.name || i.name === item.desc);
    if (activeElementOf(el, chosen).name.trim() !== String(item.name ?? "").trim()) return false;
    setChoice({ element: el, chosen });
    const first = canvasToolsOf(el)[0];
    if (first && !keepTool) measure.setTool(first);
    return true;
  };
  useEffect(() => {
    setElementTaker((item, keepTool) => takeElement.current(item, keepTool));
    return () => setElementTaker(null);
  }, []);

  // The room card's "find the doors again" reads this drawing at the scale of the room's sheet.
  const scaleOfSheet = useRef<(p: number) => number | null>(() => null);
  scaleOfSheet.current = (p) => state.scales.get(p) ?? (p === page ? scaleValue : null);
  useEffect(() => {
    setRoomDoorFinder(async (m) => (await redetectDoors(drawing.doc, m, (p) => scaleOfSheet.current(p))) ?? { refused: translate("حدّد مقياس لوحة الغرفة أولاً («قِس بُعداً معروفاً»).") });
    return () => setRoomDoorFinder(null);
  }, [drawing.doc]);

  return (
    <div className="tk-workspace" data-testid="tk-workspace">
      <div className="tk-toolbar">
        <strong data-testid="tk-drawing-name">{shownName}</strong>
        <button type="button" onClick={() => setView(fit(sheet.width, sheet.height, size.w, size.h, rot))}>{translate("ملء: تظهر اللوحة كاملة")}</button>
        <button type="button" onClick={() => rotate(-1)}>{translate("دوّر اللوحة 90° يساراً")}</button>
        <button type="button" onClick={() => rotate(1)}>{translate("دوّر اللوحة 90° يميناً")}</button>
        <button type="button" onClick={() => void removeSheet()}>{translate("احذف هذه اللوحة")}</button>
        {state.drop.length > 0 && (
          <button type="button" onClick={() => session.change({ drop: [] }, "m")}>{translate("أعد اللوحات المحذوفة ({n})", { n: state.drop.length })}</button>
        )}
        {previous && (
          <button type="button" aria-pressed={comparing} onClick={() => setComparing((c) => !c)}>{translate("قارن بالنسخة السابقة")}</button>
        )}
        <button
          type="button" aria-pressed={counting} onClick={() => setCounting((c) => !c)}
          data-offered={panelOffered.length ? "" : undefined} title={panelOffered.length ? translate("من طرق قياس العنصر النشط") : undefined}
        >{translate("العدّ")}</button>
        <button type="button" onClick={onRevision}>{translate("أضف نسخة معدّلة من المخطط…")}</button>
        <ViewMenu
          browser={browser} onBrowser={showBrowser} layers={layersShown} onLayers={toggleLayers}
          side={shown.length > 1 ? side : null} onSide={() => setSide((v) => !v)}
          fade={fade} onFade={setFade} zoomDraw={zoomDraw} onZoomDraw={setZoomDraw}
        />
        <span data-testid="tk-scale">
          {scaleValue ? translate("المقياس 1:{n}", { n: Math.round(scaleValue) }) : scale ? translate("المقياس غير معروف: قِس بُعداً معروفاً") : translate("يقرأ المقياس…")}
        </span>
        {/* The place is kept while the pointer is off the sheet, so that the bar does not wrap under it. */}
        {m && (
          <span className="tk-cursor-at">{cursor && <span data-testid="tk-cursor">X {(cursor[0] * m).toFixed(2)} · Y {((sheet.height - cursor[1]) * m).toFixed(2)}</span>}</span>
        )}
        {session.saveError && <span role="alert">{session.saveError}</span>}
        <button type="button" onClick={onClose}>{translate("المخططات")}</button>
      </div>
      <CatalogueBar
        active={choice} notify={setMessage}
        onChange={(next) => {
          const first = next && next.element.id !== choice?.element.id ? canvasToolsOf(next.element)[0] : undefined;
          setChoice(next);
          if (first) measure.setTool(first);
        }}
      />
      {measure.toolbar}
      {unit && <div className="tk-notice" role="status">{translate("رأس ملف DWG يذكر أن وحدته {a}، لكن مقاسات الأبواب فيه تدل على {b}، فاعتُمد {b}. تحقق بـ«قِس بُعداً معروفاً» على بُعد مكتوب.", { a: translate(unit.a), b: translate(unit.b) })}</div>}
      {message && <div className="tk-notice" role="status">{message}</div>}
      {stops.length > 0 && (
        <div className="tk-steps" role="group" aria-label={translate("مواضع البند المعدودة")}>
          <button type="button" onClick={() => step(-1)}>{translate("الموضع السابق")}</button>
          <span data-testid="tk-step">{stepAt < 0 ? translate("{n} موضعاً", { n: stops.length }) : translate("الموضع {i} من {n}", { i: stepAt + 1, n: stops.length })}</span>
          <button type="button" onClick={() => step(1)}>{translate("الموضع التالي")}</button>
        </div>
      )}
      {copying && (
        <CopySheetDialog sheets={ordered.filter((s) => shown.includes(s.index) && s.index !== page)} drawings={onCopyToDrawing ? otherDrawings : []} onCopy={copySelection} onCancel={() => setCopying(false)} />
      )}
      <div className="tk-body">
        <nav ref={nav} className={browser && narrow ? "tk-sheets tk-floating" : "tk-sheets"} aria-label={translate("اللوحات")}>
          <ExportMenu
            context={() => ({ drawing, session, page, project: exportInfo?.project ?? "", company: exportInfo?.company ?? "", logo: exportInfo?.logo, fadePct: fade || undefined })}
            onNotice={setMessage}
          />
          {pageTools?.(setMessage)}
          <SavedViews session={session} />
          {browser && <button type="button" onClick={() => showBrowser(false)}>{translate("أخفِ المتصفح (يظهر من «عرض»)")}</button>}
          <div role="tablist" className="tk-browser-tabs" aria-label={translate("متصفح المشروع")}>
            <button type="button" role="tab" aria-selected={tab === "sheets"} onClick={() => setTab("sheets")}>{translate("اللوحات")}</button>
            <button type="button" role="tab" aria-selected={tab === "rooms"} onClick={() => setTab("rooms")}>{translate("الغرف")}</button>
          </div>
          {tab === "rooms" ? (
            <RoomBrowser meas={state.meas} pages={shown} page={page} onShow={(id, p, b) => { setSelection(session, [id]); showBox(p, b, { always: true }); }} />
          ) : (
            <>
              <ol data-testid="tk-sheets">
                {ordered.filter((s) => shown.includes(s.index)).map((s) => (
                  <li
                    key={s.index}
                    draggable
                    onDragStart={() => { dragged.current = s.index; }}
                    onDragOver={(e) => { if (dragged.current !== null) e.preventDefault(); }}
                    onDrop={(e) => {
                      e.preventDefault();
                      const from = dragged.current;
                      dragged.current = null;
                      if (from !== null && from !== s.index) moveSheet(from, ordered.findIndex((x) => x.index === s.index));
                    }}
                  >
                    <button
                      type="button"
                      aria-current={s.index === page}
                      title={translate("اسحب اللوحة لتغيير ترتيبها، أو Alt+↑ وAlt+↓")}
                      onClick={() => setPage(s.index)}
                      onKeyDown={(e) => {
                        if (!e.altKey || (e.key !== "ArrowUp" && e.key !== "ArrowDown")) return;
                        e.preventDefault();
                        const at = ordered.findIndex((x) => x.index === s.index);
                        // past the deleted sheets next to it, to the next sheet on the list
                        let to = at;
                        do to += e.key === "ArrowUp" ? -1 : 1; while (to >= 0 && to < ordered.length && !shown.includes(ordered[to]!.index));
                        if (to >= 0 && to < ordered.length) moveSheet(s.index, to);
                        const el = e.currentTarget;
                        requestAnimationFrame(() => el.focus());
                      }}
                    >
                      {browser && thumbs.get(s.index) ? <img src={thumbs.get(s.index)} alt="" width={160} /> : null}
                      <span>{s.index}. {s.title}</span>
                    </button>
                  </li>
                ))}
              </ol>
              {state.sorder && (
                <button type="button" onClick={() => session.change({ sorder: undefined }, null)}>{translate("رتّب اللوحات حسب الأدوار")}</button>
              )}
            </>
          )}
        </nav>
        <div
          ref={box}
          className="tk-canvas"
          data-testid="tk-canvas"
          data-zoom={view.zoom.toFixed(3)}
          data-rot={rot}
          data-tool={measure.tool}
          onWheel={onWheel}
          onPointerDown={onDown}
          onPointerMove={onMove}
          onPointerUp={onUp}
          onDoubleClick={(e) => {
            const r = e.currentTarget.getBoundingClientRect();
            measure.dbl(toPage(view, rot, size.w, size.h, e.clientX - r.left, e.clientY - r.top));
          }}
          onPointerLeave={() => setCursor(null)}
        >
          <div className="tk-sheet" style={{ width: sheet.width, height: sheet.height, transform, transformOrigin: "0 0" }}>
            {image && <img src={image} alt="" width={sheet.width} height={sheet.height} draggable={false} data-skipped={removed.segs.length} data-skipped-texts={removed.texts.length} data-skipped-images={imagesKey ? imagesKey.split("\n").length : 0} />}
            <SharpLayer doc={drawing.doc} page={page} view={view} rot={rot} size={size} sheet={sheet} hidden={state.hidden} />
            {fade > 0 && <div className="tk-fade" data-testid="tk-fade" style={{ position: "absolute", inset: 0, background: "#ffffff", opacity: fade / 100, pointerEvents: "none" }} />}
            {compare?.url && <img className="tk-compare" src={compare.url} alt="" width={sheet.width} height={sheet.height} draggable={false} />}
            {measure.overlay}
          </div>
          <div className="tk-measure-status">{measure.status}</div>
          <CountTools
            doc={drawing.doc} session={session} meas={state.meas} hidden={state.hidden} layers={drawing.layers} pages={shown} page={page}
            sheet={sheet} view={view} rot={rot} size={size} scaleOf={(p) => state.scales.get(p) ?? (p === page ? scale?.value ?? null : null)}
            open={counting} onClose={() => setCounting(false)}
            element={choice && element ? countElementOf(choice.element, element) : null} discipline={divisionsOf(discipline)} offered={panelOffered}
          />
          {rendering && <div className="tk-busy" role="status">{translate("يرسم اللوحة…")}</div>}
          {compare?.note && <div className="tk-busy" role="status">{compare.note}</div>}
        </div>
        <LayerPanel
          doc={drawing.doc} page={page} layers={drawing.layers} session={session} hidden={state.hidden} chidden={state.chidden}
          shown={layersShown} floating={layersFloat} onClose={() => setLayersShown(false)} onHideByClick={() => measure.setTool("hide")}
        />
        {side && <SideSheet doc={drawing.doc} sheets={ordered.filter((s) => shown.includes(s.index) && s.index !== page)} state={state} onClose={() => setSide(false)} />}
        {sidePanel?.(setMessage, showBox)}
      </div>
    </div>
  );
}
