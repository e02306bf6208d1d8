// The workspace's tool bar and canvas interaction: the pointer and the keys are routed to the current
// tool (one module each under tools/); the command line, the shortcuts and the options live here.
import "./measure.css";
import { useCallback, useEffect, useMemo, useReducer, useRef, useState, useSyncExternalStore, type ReactNode } from "react";
import { textKey, translate } from "../../i18n";
import { groupKeyOf, pageSegments, setRemovedSegments, styledSegments } from "../../plans/vectors";
import { groupKey } from "../LayerPanel";
import { geometryOf, hiddenGeometry, hiddenTexts, styledTextBoxes, type TextBox } from "./hiding";
import type { Segment } from "../../plans/vectors";
import { clampZoom, drawnItems } from "../canvasRules";
import { metresPerPoint, round2, type Meas } from "../document";
import { resolve, startsTwoLetter, suggestions, twoLetterAction, TWO_LETTER_WAIT_MS, type Action } from "./commands";
import { copyShapes, pasteInto, type Clip, type Placing } from "./paste";
import { commandHandler, renameHandler, setActiveTool, setCanvasRunner, setToolHandler } from "./hooks";
import { areasOf, linesOf, newItem } from "./items";
import { actionForKey, bindings, loadOverrides } from "./keys";
import { useSelection } from "./selection";
import { COPIED_NOTICE, PASTING_NOTICE, TURN_HINT } from "../items/selection";
import { toggleLock, unlockAll } from "../items/list";
import { canvasToolsOf } from "../catalogue/active";
import { itemToAddTo, kindOfMode, withSecondBill } from "../catalogue/catalogue";
import { areaQuantity, lengthQuantity } from "./shapes";
import { loadSnapSettings, orthoPoint, saveSnapSettings, SegmentIndex, snapPoint, SNAP_PX, wallAxisSnap, WALL_MAX_M, type P, type SnapKind, type SnapSettings } from "./snap";
import { useAccount } from "../../account/AccountProvider";
import { offsetOutline } from "../walls/plines";
import { traceSeps } from "../walls/separators";
import { setHiddenLayers, setSeparators } from "../../plans/rooms";
import { addArea, NEED_SCALE, rounded } from "./tools/finish";
import { makeTools, type Tools } from "./tools";
import type { MeasureContext, Press, Tool, ToolEnv } from "./tools/tool";
import { selectionPoints } from "./selectionBox";
import { ghostOf, Overlay } from "./Overlay";
import { HelpList } from "./Help";
import { LABELS_KEY, layoutLabels, readLabelOptions, type Label, type LabelOptions } from "./labels";

export type { Tool, MeasureContext } from "./tools/tool";
export { itemAt } from "./tools/select";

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
  ["cLasso", textKey("حدّد المعدود بالرسم الحر")],
  ["cpoly", textKey("حدّد المعدود بمضلع")],
  ["table", textKey("اقرأ جدول العناصر")],
  ["hide", textKey("أخفِ من الرسم بنقرة")],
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
  erase: "erase", table: "table", cLasso: "cLasso", cpoly: "cpoly", hide: "hide",
};

// The trade catalogue's elements that typed commands take.
const ELEMENT_OF: Partial<Record<Action, string>> = {
  "el-door": "door", "el-window": "window", "el-column": "footcol", "el-beam": "frame", "el-slab": "slab",
  "el-duct": "duct", "el-pipe": "pipe", "el-tray": "tray", "el-light": "light",
};

// Why a command of the table cannot run here and now.
const WHY: Partial<Record<Action, string>> = {
  compare: textKey("لا نسخة سابقة لهذا المخطط تُقارن بها."),
  copysheet: textKey("لا لوحة أخرى في هذا المخطط تُنسخ إليها."),
  save: textKey("الحفظ في المشروع متاح حين يُفتح الحصر من مشروع."),
};
const NOT_HERE = textKey("هذا الأمر لا يعمل في هذه الشاشة.");

const SNAP_NAMES: Record<SnapKind, string> = {
  end: textKey("طرف"), int: textKey("تقاطع"), mid: textKey("منتصف"), perp: textKey("عمودي"), near: textKey("أقرب نقطة"),
};

const store = (): Storage | null => (typeof localStorage !== "undefined" ? localStorage : null);
const inField = (t: EventTarget | null) => t instanceof HTMLElement && (t.tagName === "INPUT" || t.tagName === "TEXTAREA" || t.tagName === "SELECT" || t.isContentEditable);
// Keys typed in a dialog, or Enter and Space on a focused button, belong to them.
const inDialog = (t: EventTarget | null) => t instanceof Element && t.closest('[role="dialog"], [role="alertdialog"], dialog') !== null;
const onButton = (t: EventTarget | null) => t instanceof HTMLElement && (t.tagName === "BUTTON" || t.tagName === "A" || t.tagName === "SUMMARY");

export interface Measure {
  tool: Tool;
  /** True when the pointer press is the tool's (the canvas does not pan). */
  down: (p: P, e: Press) => boolean;
  move: (p: P) => void;
  up: (p: P) => void;
  dbl: (p: P) => void;
  /** Takes a tool, as the catalogue's element buttons do. */
  setTool: (t: Tool) => void;
  toolbar: ReactNode;
  overlay: ReactNode;
  status: ReactNode;
  /** The drawing lines hidden by a click on this sheet, which the sheet's rendering leaves out. */
  removed: readonly Segment[];
  /** The texts hidden by a click, left out of the rendering. */
  removedTexts: readonly TextBox[];
}

export function useMeasure(ctx: MeasureContext): Measure {
  const { session, page, view, scale } = ctx;
  const state = useSyncExternalStore((l) => session.subscribe(l), () => session.state);
  const m = scale ? metresPerPoint(scale) : null;
  const [tool, setToolState] = useState<Tool>("select");
  const [, redraw] = useReducer((n: number) => n + 1, 0);
  const [cursor, setCursor] = useState<P | null>(null);
  const [snapKind, setSnapKind] = useState<SnapKind | null>(null);
  const [wallAt, setWallAt] = useState<number | null>(null);
  const [settings, setSettings] = useState<SnapSettings>(() => loadSnapSettings(store()));
  const [selected, setSelected] = useSelection(session);
  const [deduct, setDeduct] = useState(false);
  const [cmd, setCmd] = useState("");
  const [lastCmd, setLastCmd] = useState<Action | null>(null);
  const [help, setHelp] = useState(false);
  const [labelOpts, setLabelOpts] = useState<LabelOptions>(() => readLabelOptions(store()?.getItem(LABELS_KEY) ?? null));
  const [labelBar, setLabelBar] = useState(false);
  const [rounding, setRounding] = useState(false);
  const [clip, setClip] = useState<Clip | null>(null);
  const [placing, setPlacing] = useState<(Placing & { same: boolean }) | null>(null);
  const [radius, setRadius] = useState("");
  const [segments, setSegments] = useState<Segment[]>([]);
  const labelsRef = useRef<readonly Label[]>([]);
  const [positions, setPositions] = useState<readonly { id: string; index: number }[]>([]);
  const cmdInput = useRef<HTMLInputElement>(null);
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
  // Drawing content hidden by a click is left out of snapping, picking, tracing and counting.
  const [removed, setRemoved] = useState<ReadonlySet<Segment>>(new Set());
  const [removedTexts, setRemovedTexts] = useState<readonly TextBox[]>([]);
  const chiddenKey = state.chidden.join("\n");
  useEffect(() => {
    let live = true;
    const keys = new Set(state.chidden);
    if (!keys.size || !segments.length) {
      setRemovedSegments(ctx.doc, page, null);
      setRemoved(new Set());
      setRemovedTexts([]);
      return;
    }
    Promise.all([styledSegments(ctx.doc, page), styledTextBoxes(ctx.doc, page).catch(() => [])]).then(([styled, texts]) => {
      const geo = hiddenGeometry(keys, styled);
      const set = new Set(segments.filter((g) => geo.has(geometryOf(g)) || keys.has(groupKey(groupKeyOf(g)))));
      if (!live) return;
      // Door swings leave the view but stay for measuring a room by a click.
      setRemovedSegments(ctx.doc, page, new Set([...set].filter((g) => g.c === undefined)));
      setRemoved(set);
      setRemovedTexts(hiddenTexts(keys, texts));
    }, () => undefined);
    return () => { live = false; };
  }, [ctx.doc, page, chiddenKey, segments]); // eslint-disable-line react-hooks/exhaustive-deps
  const shownSegments = useMemo(() => (removed.size ? segments.filter((g) => !removed.has(g)) : segments), [segments, removed]);
  const index = useMemo(() => new SegmentIndex(shownSegments), [shownSegments]);
  const masked = useMemo(() => [...removed], [removed]);

  const envRef = useRef<ToolEnv | null>(null);
  const toolsRef = useRef<Tools | null>(null);
  toolsRef.current ??= makeTools(() => envRef.current!);
  const tools = toolsRef.current;
  const cur = tools.of(tool);

  const setTool = useCallback((t: Tool) => {
    for (const x of toolsRef.current!.all) x.reset();
    setToolState(t);
    if ((t === "dist" || t === "wall") && !m) {
      notify(translate(NEED_SCALE));
      setToolState("calib");
    }
  }, [m, notify]);

  useEffect(() => {
    setToolHandler(setTool);
    return () => setToolHandler(null);
  }, [setTool]);
  useEffect(() => {
    setActiveTool(tool);
    return () => setActiveTool(null);
  }, [tool]);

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
    return itemToAddTo(state.meas, cat.element, ctx.element.name, { selected: selected[selected.length - 1], chosen: cat.chosen, cur: state.places.cur, forceNew: cat.fresh }) ?? undefined;
  };

  // A new item of the active element, with the element's second billed quantity once its parameter is typed.
  const freshItem = (kind: "area" | "length" | "count", list: readonly Meas[]) => {
    if (ctx.catalogue?.fresh) ctx.freshUsed?.();
    return withSecondBill(newItem(kind, list, Date.now(), session.state.places, ctx.element), ctx.catalogue?.second ?? null);
  };

  const snapped = (raw: P, t: Tool, pts: readonly P[]): { pt: P; kind: SnapKind | null; wallCm?: number } => {
    const last = pts[pts.length - 1] ?? null;
    if (settings.snap) {
      if (t === "wall" && m) {
        const w = wallAxisSnap(raw, index.near(raw, WALL_MAX_M / m + SNAP_PX / zoom), zoom, m, hidden);
        if (w) return { pt: w.pt, kind: null, wallCm: w.cm };
      }
      const withHidden = t === "dist" || t === "calib" || t === "dim" || t === "dimang" || t === "dimarc";
      const s = snapPoint({ cursor: raw, segments: index.near(raw, SNAP_PX / zoom), zoom, kinds: settings.osnap, last, hidden, withHidden });
      if (s.kind) return s;
    }
    if (settings.ortho && last && t !== "select" && t !== "room") return { pt: orthoPoint(raw, last), kind: null };
    return { pt: raw, kind: null };
  };

  const change = (meas: Meas[]) => session.change({ meas }, "m");
  const areaOptions = { rounding, radius, deduct };

  const env: ToolEnv = {
    ctx, session, state, page, zoom, scale, m, cursor, settings, segments: shownSegments, index, hidden, drawn, signedIn, selected, setSelected,
    current, hostFor, freshItem, change, notify, setTool, takeTool: setToolState, snapped, redraw, positions, setPositions, labels: () => labelsRef.current,
    addArea: (poly, extra) => addArea(envRef.current!, areaOptions, poly, extra),
    openCommand: (text) => {
      setCmd(text);
      cmdInput.current?.focus();
    },
    askScale: (text) => {
      setTool("calib");
      tools.calib.prefill(text);
    },
  };
  envRef.current = env;

  const roundSelected = () => {
    const item = current("area");
    if (!item) return notify(translate("حدّد مساحة أولاً."));
    const areas = areasOf(item).map((s) => {
      if (s.page !== page || s.ell) return s;
      const r = rounded(env, radius, Array.isArray(s.ctrl) ? (s.ctrl as P[]) : s.poly);
      return r ? { ...s, poly: r.poly, ...r.extra } : s;
    });
    change(state.meas.map((x) => (x.id === item.id ? { ...item, areas } : x)));
  };

  const down = (raw: P, e: Press): boolean => {
    if (e.button !== 0 || tool === "pan" || space.current) return false;
    const s = snapped(raw, tool, cur.draw.points);
    if (placing && clip) {
      // Each click places another copy until Escape.
      const r = pasteInto(state.meas, clip, placing, s.pt, page, placing.same, Date.now());
      change(r.meas);
      setSelected([r.id]);
      return true;
    }
    return cur.down(raw, s, e);
  };

  const move = (raw: P) => {
    const s = snapped(raw, tool, cur.draw.points);
    setCursor(s.pt);
    setSnapKind(s.kind);
    setWallAt(s.wallCm ?? null);
    cur.move(raw);
  };

  const up = (raw: P) => cur.up(raw);
  const dbl = (raw: P) => cur.dbl(raw);

  const zoomBy = (f: number) => ctx.setView((v) => ({ ...v, zoom: clampZoom(v.zoom * f) }));

  const offsetSelected = (cm: number) => {
    const item = current("area");
    if (!item || !m) return notify(translate(m ? "حدّد مساحة أولاً." : NEED_SCALE));
    const areas = areasOf(item).map((s) => (s.page === page && !s.sub ? { ...s, poly: offsetOutline(s.poly, cm, m) } : s));
    change(state.meas.map((x) => (x.id === item.id ? { ...item, areas } : x)));
  };

  const handlers: Partial<Record<Action, (arg?: number) => void>> = {
    rotate: ctx.rotateLeft,
    delete: () => tools.select.deleteSelection(),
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
    label: () => setLabelBar((b) => !b),
    zoomsel: () => zoomToSelection(),
    copy: () => {
      const item = state.meas.find((x) => x.id === selected[selected.length - 1]);
      const c = item ? copyShapes(item, page) : null;
      if (!c) return notify(translate("حدّد شكلاً أولاً."));
      setClip(c);
      notify(translate(COPIED_NOTICE));
    },
    close: () => void cur.commit(),
    ...(ctx.compare ? { compare: ctx.compare } : {}),
    ...(ctx.toggleBrowser ? { browser: ctx.toggleBrowser } : {}),
    ...(ctx.toggleLayers ? { layers: ctx.toggleLayers } : {}),
  };
  const saveProject = ctx.saveProject;
  if (saveProject) {
    handlers.save = () => {
      void session.flush().then((ok) => {
        notify(ok ? translate("حُفظ الحصر.") : session.saveError ?? translate("تعذّر حفظ الحصر."));
        if (ok) saveProject();
      });
    };
  }
  for (const [a, t] of Object.entries(TOOL_OF)) handlers[a as Action] = () => setTool(t!);
  if (ctx.chooseElement) {
    const choose = ctx.chooseElement;
    for (const [a, id] of Object.entries(ELEMENT_OF)) handlers[a as Action] = () => choose(id!);
  }
  if (ctx.copyToSheet) handlers.copysheet = ctx.copyToSheet;
  // Every shape of the selected item on this sheet.
  // Counted positions are selected as positions, so that Delete takes them off together.
  handlers.similar = () => {
    const item = state.meas.find((x) => x.id === selected[selected.length - 1]);
    if (!item) return notify(translate("حدّد شكلاً أولاً."));
    const off = new Set(Array.isArray(item.off) ? item.off : []);
    const spots = (Array.isArray(item.hits) ? (item.hits as { page?: unknown }[]) : []).flatMap((h, index) => (h.page === page && !off.has(index) ? [{ id: item.id, index }] : []));
    const n = areasOf(item).filter((s) => s.page === page).length + linesOf(item).filter((s) => s.page === page).length + spots.length;
    setSelected([item.id]);
    setPositions(spots);
    notify(`${translate("حُدد كل أشكال «{e}» في هذه اللوحة ({n}).", { e: String(item.name ?? ""), n })} ${translate("اسحبها أو انقلها إلى بند أو احذفها معاً.")}`);
  };

  const available = (a: Action) => a in handlers || commandHandler(a) !== undefined;

  const run = (a: Action, arg?: number) => {
    setLastCmd(a);
    const own = handlers[a];
    if (own) return own(arg);
    commandHandler(a)?.({ session, page, selected });
  };

  const enter = () => {
    const text = cmd;
    setCmd("");
    // Typed lengths while drawing, and typed rectangles while one is being dragged.
    if (cur.typed(text)) return;
    const r = resolve(text, available);
    if (r.kind === "repeat") {
      if (lastCmd) run(lastCmd);
      return;
    }
    if (r.kind === "unavailable") {
      notify(translate("لا يُنفَّذ «{c}» الآن: {why}", { c: r.text, why: translate(WHY[r.action] ?? NOT_HERE) }));
      return;
    }
    if (r.kind === "unknown") {
      notify(translate("أمر غير معروف: {c}", { c: r.text }));
      return;
    }
    run(r.action, r.arg);
  };

  // The keyboard of the canvas: the current tool's keys, tool keys, two-letter commands and the shortcuts.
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
      // Any unlocked item among the selected locks them all; locking clears the shape selection.
      const r = e.shiftKey ? unlockAll(state.meas) : selected.length ? toggleLock(state.meas, selected) : null;
      if (!r) return;
      change(r.meas);
      if (!e.shiftKey && r.meas.some((x) => x.locked === true && selected.includes(x.id))) setPositions([]);
      return notify(r.notice);
    }
    if (ctrl && (k === "c" || k === "C") && !window.getSelection()?.toString()) {
      const item = state.meas.find((x) => x.id === selected[selected.length - 1]);
      const c = item ? copyShapes(item, page) : null;
      if (!c) return;
      e.preventDefault();
      setClip(c);
      return notify(translate(COPIED_NOTICE));
    }
    if (ctrl && (k === "v" || k === "V")) {
      if (!clip) return;
      e.preventDefault();
      setPlacing({ turns: 0, mirror: false, same: e.shiftKey });
      return notify(`${translate(PASTING_NOTICE)} ${translate(TURN_HINT)}`);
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
      if (cur.cancel()) return;
      if (tools.select.clear()) return;
      if (deduct) return setDeduct(false);
      return setToolState("select");
    }
    if (k === "Enter") {
      e.preventDefault();
      if (cur.commit()) return;
      return cmdInput.current?.focus();
    }
    if (!(k === "Tab" && onButton(e.target)) && cur.key(e)) {
      e.preventDefault();
      return;
    }
    if (k === "Delete" || k === "Backspace") { e.preventDefault(); return tools.select.deleteSelection(); }
    if (k === "?") return run("help");
    const arrow = { ArrowLeft: [-1, 0], ArrowRight: [1, 0], ArrowUp: [0, -1], ArrowDown: [0, 1] }[k];
    if (arrow) {
      e.preventDefault();
      const f = e.shiftKey ? 10 : 1;
      return tools.select.nudge(arrow[0]! * f, arrow[1]! * f);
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
    if (a && a in TOOL_OF) setTool(TOOL_OF[a as Action]!);
  };

  const zoomToSelection = () => {
    const pts = selectionPoints(state.meas, state.dims, state.seps, page, { ids: selected, positions, dim: tools.select.selDim, sep: tools.select.selSep });
    if (!pts.length) return;
    const xs = pts.map((p) => p[0]), ys = pts.map((p) => p[1]);
    const w = Math.max(4, Math.max(...xs) - Math.min(...xs)), h = Math.max(4, Math.max(...ys) - Math.min(...ys));
    // A single counted position (its two corners) is shown at 1/7 of the view, as showing an item does.
    const zoom = clampZoom(Math.min(ctx.viewSize.w, ctx.viewSize.h) / (pts.length <= 2 ? 7 : 1.5) / Math.max(w, h));
    ctx.setView(() => ({ zoom, cx: (Math.max(...xs) + Math.min(...xs)) / 2, cy: (Math.max(...ys) + Math.min(...ys)) / 2 }));
  };

  // Buttons outside the canvas (the item list's "select similar") run the canvas's commands.
  const runRef = useRef(run);
  runRef.current = run;
  useEffect(() => {
    setCanvasRunner((a) => runRef.current(a));
    return () => setCanvasRunner(null);
  }, []);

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
      for (const t of toolsRef.current?.all ?? []) t.reset();
    };
  }, []);

  const sel = state.meas.find((x) => x.id === selected[selected.length - 1]);
  const qty = sel ? quantityText(sel, scaleOf) : null;
  const sugg = cmd.trim() ? suggestions(cmd, available) : [];

  // The tools the active element's measuring mode offers are marked on the bar.
  const offered: readonly Tool[] = ctx.catalogue ? canvasToolsOf(ctx.catalogue.element) : [];
  const toolbar = (
    <div className="tk-tools" role="toolbar" aria-label={translate("أدوات القياس")}>
      {TOOL_LABELS.map(([t, label]) => (
        <button
          key={t} type="button" aria-pressed={tool === t} data-tool={t} data-offered={offered.includes(t) ? "" : undefined}
          title={offered.includes(t) ? translate("من طرق قياس العنصر النشط") : undefined}
          onMouseDown={(e) => e.preventDefault()} onClick={() => setTool(t)}
        >{translate(label)}</button>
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
      {cur.bar()}
      {labelBar && <LabelBar value={labelOpts} onChange={(v) => { setLabelOpts(v); try { store()?.setItem(LABELS_KEY, JSON.stringify(v)); } catch { /* only the choice is lost */ } }} />}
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

  const labels = useMemo(() => layoutLabels(drawn, page, { opts: labelOpts, sheet: ctx.sheet, mpp: m }), [drawn, page, labelOpts, ctx.sheet, m]);
  labelsRef.current = labels;
  const overlay = (
    <Overlay
      meas={drawn} seps={state.seps} dims={state.dims} selDim={tools.select.selDim} page={page} zoom={zoom} selected={selected} selSep={tools.select.selSep}
      labels={labels} marks={positionMarks(state.meas, positions, page)} points={cur.draw.points} arcs={cur.arcHandles()} rot={ctx.rot} cursor={cursor} drawing={tool !== "select" && tool !== "pan"} live={cur.overlay()}
      ghost={placing && clip && cursor ? ghostOf(clip, placing, cursor) : null} scale={scale} sheet={ctx.sheet}
    />
  );

  return { tool, setTool, down, move, up, dbl, toolbar, overlay, status, removed: masked, removedTexts };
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

const LABEL_PARTS: ReadonlyArray<[keyof LabelOptions, string]> = [
  ["name", textKey("اسم البند")], ["room", textKey("اسم الغرفة")], ["place", textKey("المبنى والدور")], ["area", textKey("المساحة")], ["perim", textKey("المحيط")],
];

// What the labels of area shapes show, and their size.
function LabelBar({ value, onChange }: { value: LabelOptions; onChange: (v: LabelOptions) => void }) {
  return (
    <span className="tk-labels" role="group" aria-label={translate("الكتابة على اللوحة…")}>
      {LABEL_PARTS.map(([k, label]) => (
        <label key={k}><input type="checkbox" checked={value[k] === true} onChange={() => onChange({ ...value, [k]: !value[k] })} /> {translate(label)}</label>
      ))}
      <select aria-label={translate("حجم الكتابة")} value={value.size} onChange={(e) => onChange({ ...value, size: e.target.value as LabelOptions["size"] })}>
        <option value="s">{translate("صغير")}</option>
        <option value="m">{translate("متوسط")}</option>
        <option value="l">{translate("كبير")}</option>
      </select>
      <label>{translate("النسبة %")} <input className="tk-radius" type="number" min={25} max={400} value={value.pct} onChange={(e) => onChange({ ...value, pct: Number(e.target.value) || 100 })} /></label>
    </span>
  );
}

function positionMarks(meas: readonly Meas[], positions: readonly { id: string; index: number }[], page: number): P[] {
  if (!positions.length) return [];
  const byId = new Map(meas.map((m) => [m.id, m]));
  return positions.flatMap((p) => {
    const h = (byId.get(p.id)?.hits as { page?: unknown; cx?: unknown; cy?: unknown }[] | undefined)?.[p.index];
    return h && h.page === page && typeof h.cx === "number" && typeof h.cy === "number" ? [[h.cx, h.cy] as P] : [];
  });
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

