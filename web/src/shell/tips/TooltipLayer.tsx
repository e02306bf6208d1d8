// One tooltip layer for the whole page: any element with data-tip shows its text after a rest of the
// mouse; an element with data-tool shows that tool's help card, which grows into the full demo.
import { useEffect, useLayoutEffect, useRef, useState } from "react";
import { translate, useLanguage } from "../../i18n";
import { DemoCard } from "./DemoCard";
import { demoById } from "./demos";

export const TIP_DELAY_MS = 600;
export const EXPAND_MS = 1300;
export const HELP_EVENT = "brs-help";
export const INTRO_KEY = "brs-tip-intro";
const INTRO_SHOWN_MS = 12_000;
const INTRO_CHECK_MS = 800;
const MARGIN = 8;

interface Shown {
  el: Element;
  text: string | null;
  tool: string | null;
  side: boolean;
  full: boolean;
}

function tipTarget(start: EventTarget | null): Element | null {
  return start instanceof Element ? start.closest("[data-tip],[data-tool]") : null;
}

// Where a plain tip or a card goes, given its size, the element's box and the window.
export function placeTip(box: DOMRect, w: number, h: number, win: { width: number; height: number }) {
  const below = box.bottom + 120 <= win.height;
  const top = below ? box.bottom + 6 : box.top - 6 - h;
  const left = Math.min(Math.max(MARGIN, box.left + box.width / 2 - w / 2), win.width - MARGIN - w);
  return { top, left: Math.max(MARGIN, left) };
}

export function placeSideCard(box: DOMRect, w: number, h: number, win: { width: number; height: number }) {
  const left = box.left - MARGIN - w >= 0 ? box.left - MARGIN - w : box.right + MARGIN;
  const top = Math.min(Math.max(MARGIN, box.top - 10), win.height - MARGIN - h);
  return { top: Math.max(MARGIN, top), left };
}

export function TooltipLayer() {
  const [shown, setShown] = useState<Shown | null>(null);
  const [pos, setPos] = useState<{ top: number; left: number } | null>(null);
  const hovered = useRef<Element | null>(null);
  const timers = useRef<number[]>([]);
  const box = useRef<HTMLDivElement>(null);

  useEffect(() => {
    const clear = () => {
      timers.current.forEach((t) => clearTimeout(t));
      timers.current = [];
    };
    const hide = () => {
      clear();
      hovered.current = null;
      setShown(null);
      setPos(null);
    };
    const onOver = (e: MouseEvent) => {
      const el = tipTarget(e.target);
      if (el === hovered.current) return;
      hide();
      if (!el) return;
      const text = el.getAttribute("data-tip");
      const tool = el.getAttribute("data-tool");
      if (!text && !(tool && demoById(tool))) return;
      hovered.current = el;
      const delay = Number(el.getAttribute("data-tip-delay") ?? TIP_DELAY_MS);
      timers.current.push(window.setTimeout(() => {
        if (hovered.current !== el || !el.isConnected) return;
        const known = tool && demoById(tool) ? tool : null;
        setShown({ el, text, tool: known, side: el.hasAttribute("data-tip-side"), full: false });
        if (known) timers.current.push(window.setTimeout(() => setShown((s) => (s && s.el === el ? { ...s, full: true } : s)), EXPAND_MS));
      }, Number.isFinite(delay) ? delay : TIP_DELAY_MS));
    };
    const onOut = (e: MouseEvent) => {
      if (hovered.current && !tipTarget(e.relatedTarget)) hide();
    };
    const onKey = (e: KeyboardEvent) => {
      if (e.key === "F1") {
        e.preventDefault();
        // The hovered tool, else the tool in use on the drawing shown.
        const canvas = document.querySelector(".tk-canvas[data-tool]");
        const tool = [hovered.current?.getAttribute("data-tool"), canvas?.getAttribute("data-tool")].find((t) => t && demoById(t)) ?? null;
        window.dispatchEvent(new CustomEvent(HELP_EVENT, {
          detail: tool || canvas ? { tab: "tools", tool: tool ?? undefined } : { tab: "general" },
        }));
      }
      hide();
    };
    const on: Array<[string, EventListener, boolean]> = [
      ["mouseover", onOver as EventListener, false], ["mouseout", onOut as EventListener, false],
      ["mousedown", hide, true], ["keydown", onKey as EventListener, true], ["scroll", hide, true], ["blur", hide, false],
    ];
    for (const [name, fn, capture] of on) window.addEventListener(name, fn, capture);
    return () => {
      clear();
      for (const [name, fn, capture] of on) window.removeEventListener(name, fn, capture);
    };
  }, []);

  useLayoutEffect(() => {
    if (!shown || !box.current) return;
    const r = shown.el.getBoundingClientRect();
    const win = { width: window.innerWidth, height: window.innerHeight };
    const { offsetWidth: w, offsetHeight: h } = box.current;
    setPos(shown.tool && shown.side ? placeSideCard(r, w, h, win) : placeTip(r, w, h, win));
  }, [shown]);

  const demo = shown?.tool ? demoById(shown.tool) : null;
  // One tree shape whether or not a tip shows, so the intro hint keeps its state.
  return (
    <>
      {shown && (
        <div ref={box} role="tooltip" className={demo ? "tip-card" : "tip"}
          style={{ position: "fixed", top: pos?.top ?? -9999, left: pos?.left ?? -9999, zIndex: 60 }}>
          {demo ? <DemoCard demo={demo} full={shown.full} /> : shown.text}
        </div>
      )}
      <IntroHint />
    </>
  );
}

function IntroHint() {
  // The hint stays up across a language switch and follows it.
  useLanguage();
  const [show, setShow] = useState(false);
  useEffect(() => {
    let seen: string | null = "1";
    try {
      seen = window.localStorage.getItem(INTRO_KEY);
    } catch {
      // without storage the hint would return every start; leave it out
    }
    if (seen !== null) return;
    const check = window.setInterval(() => {
      if (document.documentElement.dataset.ready === "1" && document.querySelector(".shell")) {
        clearInterval(check);
        setShow(true);
      }
    }, INTRO_CHECK_MS);
    return () => clearInterval(check);
  }, []);
  const close = () => {
    try {
      window.localStorage.setItem(INTRO_KEY, "1");
    } catch {
      // nothing to keep it in
    }
    setShow(false);
  };
  // Counted from when it appeared, not restarted by later renders.
  useEffect(() => {
    if (!show) return;
    const t = window.setTimeout(close, INTRO_SHOWN_MS);
    return () => clearTimeout(t);
  }, [show]);
  if (!show) return null;
  return (
    <div className="tip-intro" role="status">
      <span>{translate("قف بالماوس على أي أيقونة أو اسم لترى شرحه.")}</span>
      <button type="button" className="modal-x" aria-label={translate("إغلاق")} onClick={close}>✕</button>
    </div>
  );
}
