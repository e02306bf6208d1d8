// The floating panel of a background AI take-off: an area counter, the stage, the elapsed times, cancel.
import { useEffect, useRef, useState, type PointerEvent as ReactPointerEvent } from "react";
import { tr } from "../../data/language";

export const RUN_FLOAT_KEY = "brs-run-float-pos";
const MARGIN = 8;
const TARGETS = [12.5, 18.3, 7.8, 24.6, 9.4];
const PAUSE = 14;

export interface RunTask {
  title: string;
  stage?: { index: number; count: number; label: string };
  status?: string;
  startedAt: number;
  stageStartedAt?: number;
  deep?: boolean;
  onCancel?: () => void;
}

// One tick of the counter: climb towards the target by max(0.3, target / 12), then hold it for 14 ticks.
export interface Counter { value: number; target: number; hold: number }
export function counterTick(c: Counter): Counter {
  const goal = TARGETS[c.target];
  if (c.value < goal) {
    const next = c.value + Math.max(0.3, goal / 12);
    return { ...c, value: next > goal - 1e-9 ? goal : next };
  }
  if (c.hold < PAUSE) return { ...c, hold: c.hold + 1 };
  return { value: 0, target: (c.target + 1) % TARGETS.length, hold: 0 };
}

export function clampPosition(p: { x: number; y: number }, size: { w: number; h: number }, view: { w: number; h: number }) {
  return {
    x: Math.min(Math.max(MARGIN, p.x), Math.max(MARGIN, view.w - size.w - MARGIN)),
    y: Math.min(Math.max(MARGIN, p.y), Math.max(MARGIN, view.h - size.h - MARGIN)),
  };
}

export function savedPosition(): { x: number; y: number } | null {
  try {
    const v = JSON.parse(localStorage.getItem(RUN_FLOAT_KEY) ?? "null");
    return v && Number.isFinite(v.x) && Number.isFinite(v.y) ? { x: v.x, y: v.y } : null;
  } catch {
    return null; // an unreadable value is ignored
  }
}

const clock = (ms: number) => {
  const s = Math.max(0, Math.floor(ms / 1000));
  return `${Math.floor(s / 60)}:${String(s % 60).padStart(2, "0")}`;
};

export function RunFloat({ task }: { task: RunTask }) {
  const ref = useRef<HTMLDivElement>(null);
  const [counter, setCounter] = useState<Counter>({ value: 0, target: 0, hold: 0 });
  const [now, setNow] = useState(() => Date.now());
  const [pos, setPos] = useState(() => savedPosition() ?? { x: MARGIN, y: MARGIN });
  const drag = useRef<{ dx: number; dy: number } | null>(null);

  useEffect(() => {
    const a = setInterval(() => setCounter(counterTick), 80);
    const b = setInterval(() => setNow(Date.now()), 1000);
    return () => {
      clearInterval(a);
      clearInterval(b);
    };
  }, []);
  useEffect(() => {
    const keep = () => {
      const el = ref.current;
      setPos((p) => clampPosition(p, { w: el?.offsetWidth ?? 0, h: el?.offsetHeight ?? 0 }, { w: window.innerWidth, h: window.innerHeight }));
    };
    keep();
    window.addEventListener("resize", keep);
    return () => window.removeEventListener("resize", keep);
  }, []);

  const onDown = (e: ReactPointerEvent) => {
    if (e.button !== 0 || (e.target as HTMLElement).closest("button")) return;
    drag.current = { dx: e.clientX - pos.x, dy: e.clientY - pos.y };
    (e.currentTarget as HTMLElement).setPointerCapture?.(e.pointerId);
  };
  const onMove = (e: ReactPointerEvent) => {
    if (!drag.current) return;
    const el = ref.current;
    setPos(clampPosition({ x: e.clientX - drag.current.dx, y: e.clientY - drag.current.dy }, { w: el?.offsetWidth ?? 0, h: el?.offsetHeight ?? 0 }, { w: window.innerWidth, h: window.innerHeight }));
  };
  const onUp = () => {
    if (!drag.current) return;
    drag.current = null;
    try {
      localStorage.setItem(RUN_FLOAT_KEY, JSON.stringify(pos));
    } catch {
      // storage full or blocked: the position lasts for this session
    }
  };

  const st = task.stage;
  return (
    <div ref={ref} className="brs-run-float" style={{ position: "fixed", left: pos.x, top: pos.y }} onPointerDown={onDown} onPointerMove={onMove} onPointerUp={onUp}>
      <div className="brs-run-counter" aria-hidden="true">{counter.value.toFixed(1)} m²</div>
      <strong>{task.title}</strong>
      {st && st.count > 1 ? (
        <div className="brs-run-stage">
          <span>{tr("المرحلة {n} من {m}: {label}", { n: st.index, m: st.count, label: st.label })}</span>
          <span className="brs-run-cells">
            {Array.from({ length: st.count }, (_, i) => (
              <i key={i} data-done={i < st.index - 1 ? "1" : i === st.index - 1 ? "now" : "0"} />
            ))}
          </span>
        </div>
      ) : (
        task.status && <div className="brs-run-stage">{task.status}</div>
      )}
      <div className="brs-run-times">
        {task.stageStartedAt !== undefined && <span>{tr("المرحلة: {t}", { t: clock(now - task.stageStartedAt) })}</span>}
        <span>{tr("الكل: {t}", { t: clock(now - task.startedAt) })}</span>
      </div>
      {task.deep && <p className="brs-note">{tr("القراءة المعمّقة تأخذ وقتاً أطول.")}</p>}
      <p className="brs-note">{tr("يمكنك التنقل في البرنامج أثناء العمل، وتبقى النتيجة في حصر AI.")}</p>
      {task.onCancel && (
        <button type="button" onClick={task.onCancel}>
          {tr("إلغاء")}
        </button>
      )}
    </div>
  );
}
