// The tools guide of the help panel: every demo, grouped, with the motion switch. Only the hovered or
// focused card plays; opened for one tool, that card is scrolled into view and plays.
import { useEffect, useRef, useState } from "react";
import { textKey, translate } from "../../i18n";
import { DemoCard, MOTION_KEY, motionAllowed } from "./DemoCard";
import { DEMOS } from "./demos";

const GROUPS: ReadonlyArray<{ title: string; ids: string[] }> = [
  { title: textKey("المساحات"), ids: ["poly", "arect", "acircle", "area", "sub", "room"] },
  { title: textKey("الأطوال"), ids: ["line", "plines", "pick", "wall", "flight", "dist", "dim"] },
  { title: textKey("العدّ والتحديد"), ids: ["count", "tap", "select", "erase", "layoff", "calib"] },
];

export function ToolsGuide({ tool }: { tool?: string }) {
  const [active, setActive] = useState<string | null>(tool ?? null);
  const [motion, setMotion] = useState(motionAllowed);
  const focused = useRef<HTMLDivElement>(null);
  useEffect(() => {
    if (!tool) return;
    setActive(tool);
    focused.current?.scrollIntoView({ block: "center" });
  }, [tool]);
  const toggle = () => {
    const next = !motion;
    try {
      window.localStorage.setItem(MOTION_KEY, next ? "1" : "0");
    } catch {
      // the switch still holds for this view
    }
    setMotion(next);
  };
  return (
    <div className="tools-guide">
      <p>{translate("قف بالماوس على أي أداة رسم في شاشة الحصر لترى شرحها، واضغط F1 لتفتح هذا الدليل عندها.")}</p>
      <label className="motion-switch">
        <input type="checkbox" checked={motion} onChange={toggle} /> {translate("حركة الشرح")}
      </label>
      {GROUPS.map((g) => (
        <section key={g.title}>
          <h4>{translate(g.title)}</h4>
          <div className="guide-cards">
            {g.ids.map((id) => DEMOS.find((d) => d.id === id)).filter((d) => d !== undefined).map((d) => (
              <div key={d.id} ref={d.id === tool ? focused : undefined} tabIndex={0} className="guide-card"
                onMouseEnter={() => setActive(d.id)} onFocus={() => setActive(d.id)}>
                <DemoCard demo={d} full playing={motion && active === d.id} />
              </div>
            ))}
          </div>
        </section>
      ))}
    </div>
  );
}
