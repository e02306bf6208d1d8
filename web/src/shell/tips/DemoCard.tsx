// A tool's help card: title with its hot key, one-line use, the animated scene and the numbered steps.
import { useEffect, useState } from "react";
import { translate } from "../../i18n";
import { demoAt, lastFrame, type DemoFrame, type Point } from "./demoClock";
import { TOOL_KEYS, type Demo } from "./demos";

export const MOTION_KEY = "brs-tip-motion";
const TICK_MS = 32;

export function motionAllowed(): boolean {
  try {
    if (window.matchMedia?.("(prefers-reduced-motion: reduce)").matches) return false;
    return window.localStorage.getItem(MOTION_KEY) !== "0";
  } catch {
    return true;
  }
}

function useDemoFrame(demo: Demo, playing: boolean): DemoFrame {
  const moving = playing && motionAllowed();
  const [t, setT] = useState(0);
  useEffect(() => {
    if (!moving) return;
    const began = performance.now();
    let last = 0;
    let raf = requestAnimationFrame(function tick(now) {
      // The clock advances at most every 32 ms.
      if (now - last >= TICK_MS) {
        last = now;
        setT(now - began);
      }
      raf = requestAnimationFrame(tick);
    });
    return () => cancelAnimationFrame(raf);
  }, [moving, demo]);
  return moving ? demoAt(demo.frames, t, demo.start) : lastFrame(demo.frames, demo.start);
}

function Scene({ demo, frame }: { demo: Demo; frame: DemoFrame }) {
  const reached: Point[] = demo.frames.slice(0, frame.done ? demo.frames.length : frame.index).map((k) => k.p);
  const pts = [...reached, frame.cursor];
  const path = pts.map((p) => p.join(",")).join(" ");
  const [a, b] = [pts[0], pts[pts.length - 1]];
  let shape = null;
  switch (demo.scene) {
    case "polygon": shape = <polygon points={path} className="demo-area" />; break;
    case "polyline": shape = <polyline points={path} className="demo-line" />; break;
    case "line": shape = <line x1={a[0]} y1={a[1]} x2={b[0]} y2={b[1]} className="demo-line" />; break;
    case "rect": case "box": case "cut":
      shape = <rect x={Math.min(a[0], b[0])} y={Math.min(a[1], b[1])} width={Math.abs(b[0] - a[0])} height={Math.abs(b[1] - a[1])}
        className={demo.scene === "rect" ? "demo-area" : demo.scene === "cut" ? "demo-cut" : "demo-select"} />;
      break;
    case "circle": shape = <circle cx={a[0]} cy={a[1]} r={Math.hypot(b[0] - a[0], b[1] - a[1])} className="demo-area" />; break;
    case "fill": shape = frame.index > 0 || frame.done ? <rect x={70} y={45} width={160} height={100} className="demo-area" /> : null; break;
    case "marks": shape = <g>{reached.map((p, i) => <circle key={i} cx={p[0]} cy={p[1]} r={7} className="demo-mark" />)}</g>; break;
  }
  return (
    <svg viewBox="0 0 300 190" className="demo-scene" role="img" aria-label={translate("رسم متحرك يوضح خطوات الأداة")}>
      <rect x={30} y={25} width={240} height={140} className="demo-plan" />
      {shape}
      {demo.badges.map((p, i) => (
        <g key={i} className={"demo-badge" + (i < frame.step ? " on" : "")}>
          <circle cx={p[0]} cy={p[1] - 14} r={8} />
          <text x={p[0]} y={p[1] - 10} textAnchor="middle">{i + 1}</text>
        </g>
      ))}
      {frame.ring !== null && <circle cx={frame.cursor[0]} cy={frame.cursor[1]} r={4 + 10 * frame.ring} className="demo-ring" />}
      <path d={`M${frame.cursor[0]},${frame.cursor[1]} l0,14 l4,-4 l6,6 l3,-3 l-6,-6 l5,-1 z`}
        className={"demo-cursor" + (frame.pressed ? " pressed" : "")} data-testid="demo-cursor" />
      {frame.keyCap && <text x={frame.cursor[0] + 18} y={frame.cursor[1] + 24} className="demo-key">{frame.keyCap}</text>}
    </svg>
  );
}

export function DemoCard({ demo, full, playing = true }: { demo: Demo; full: boolean; playing?: boolean }) {
  const frame = useDemoFrame(demo, playing && full);
  const key = demo.key ?? TOOL_KEYS[demo.id];
  return (
    <div className={"demo-card" + (full ? " full" : "")}>
      <div className="demo-title">
        <b>{translate(demo.title)}</b>
        {key && <kbd className="num">{key}</kbd>}
      </div>
      <div className="demo-use">{translate(demo.use)}</div>
      {full && (
        <>
          <Scene demo={demo} frame={frame} />
          <ol className="demo-steps">
            {demo.steps.map((s, i) => (
              <li key={i} className={i + 1 === frame.step ? "now" : i + 1 < frame.step ? "done" : ""}>{translate(s)}</li>
            ))}
          </ol>
          {demo.note && <p className="demo-note">{translate(demo.note)}</p>}
        </>
      )}
    </div>
  );
}
