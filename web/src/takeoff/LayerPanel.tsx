// The layer and colour panel beside the sheet: the drawing's layers (by size, searched, by role), the line
// groups by colour and width within the layers shown, and the lettering. Opened as a floating panel it closes
// by itself unless the pointer is over it, it is in use or the user keeps it open.
import { useEffect, useRef, useState } from "react";
import { textKey, translate } from "../i18n";
import type { PdfDoc } from "../plans/pdf";
import { pageLayerRoles, segmentsPerLayer, styleGroups, type LayerRole, type StyleGroup } from "../plans/vectors";
import { ask } from "../shell/dialogs";
import type { TakeoffSession } from "./session";

/** Hidden drawing content: a line group of the colour list, and the lettering. */
export const groupKey = (key: string) => `g:${key}`;
export const TEXT_KEY = "t:text";

const OPEN_MS = 6000, LEAVE_MS = 2500;

const ROLES: [LayerRole, string][] = [
  ["dimension", textKey("الأبعاد")],
  ["grid", textKey("المحاور")],
  ["text", textKey("الكتابة")],
];

const NO_LAYERS = textKey("هذا الملف بلا طبقات، فخطوطه مجمّعة حسب لونها وسماكتها: كل مجموعة غالباً طبقة من برنامج الرسم. المخفية تختفي من اللوحة ولا تدخل في التحديد والعدّ.");
const ALONE = textKey("تُعرض مجموعة واحدة وحدها على اللوحة. أهي ما تريد إخفاءه (أبعاد مثلاً)؟");

export interface LayerPanelProps {
  doc: PdfDoc;
  page: number;
  layers: readonly { id: string; name: string }[];
  session: TakeoffSession;
  hidden: readonly string[];
  chidden: readonly string[];
  shown: boolean;
  /** Opened by the user (key or command) rather than with the drawing: it floats and closes by itself. */
  floating: boolean;
  onClose: () => void;
  onHideByClick: () => void;
}

export function LayerPanel({ doc, page, layers, session, hidden, chidden, shown, floating, onClose, onHideByClick }: LayerPanelProps) {
  const [query, setQuery] = useState("");
  const [kept, setKept] = useState(false);
  // The largest count of lines each layer had on any sheet seen so far.
  const most = useRef(new Map<string, number>());
  const [, setSeen] = useState(0);
  const [roles, setRoles] = useState<ReadonlyMap<string, LayerRole>>(new Map());
  const [groups, setGroups] = useState<StyleGroup[]>([]);
  const hiddenKey = hidden.join("\n");

  useEffect(() => {
    let live = true;
    segmentsPerLayer(doc, page).then((counts) => {
      for (const [id, n] of counts) most.current.set(id, Math.max(n, most.current.get(id) ?? 0));
      if (live) setSeen((k) => k + 1);
    }, () => undefined);
    pageLayerRoles(doc, page, new Map(layers.map((l) => [l.id, l.name]))).then((r) => live && setRoles(r), () => undefined);
    return () => { live = false; };
  }, [doc, page, layers]);

  useEffect(() => {
    let live = true;
    styleGroups(doc, page, hidden).then((g) => live && setGroups(g), () => live && setGroups([]));
    return () => { live = false; };
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [doc, page, hiddenKey]);

  // Closing by itself: 6 s after opening, 2.5 s after the pointer leaves; never while held open or in use.
  const box = useRef<HTMLElement>(null);
  const timer = useRef<ReturnType<typeof setTimeout> | null>(null);
  const stop = () => {
    if (timer.current) clearTimeout(timer.current);
    timer.current = null;
  };
  const later = (ms: number) => {
    stop();
    if (!floating || kept) return;
    timer.current = setTimeout(() => {
      timer.current = null;
      // in use: typing in its search, or a question it asked
      if (box.current?.contains(document.activeElement) || document.querySelector("[role=dialog]")) return later(LEAVE_MS);
      onClose();
    }, ms);
  };
  useEffect(() => {
    if (shown) later(OPEN_MS);
    else stop();
    return stop;
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [shown, floating, kept]);

  const setHidden = (next: string[]) => session.change({ hidden: next }, "v");
  const setContent = (next: string[]) => session.change({ chidden: next }, "v");
  const toggleLayer = (id: string) => setHidden(hidden.includes(id) ? hidden.filter((h) => h !== id) : [...hidden, id]);
  const toggleContent = (key: string) => setContent(chidden.includes(key) ? chidden.filter((k) => k !== key) : [...chidden, key]);

  const count = (id: string) => most.current.get(id) ?? 0;
  const q = query.trim().toLowerCase();
  const listed = layers.filter((l) => !q || l.name.toLowerCase().includes(q)).sort((a, b) => count(b.id) - count(a.id) || a.name.localeCompare(b.name));
  const withRole = (role: LayerRole) => layers.filter((l) => roles.get(l.id) === role).map((l) => l.id);
  const shownGroups = groups.filter((g) => !chidden.includes(groupKey(g.key)));

  // One group shown alone: the others hidden, and a question whether the one shown is what should go.
  const alone = async (g: StyleGroup) => {
    const others = groups.filter((o) => o.key !== g.key).map((o) => groupKey(o.key));
    const rest = chidden.filter((k) => !k.startsWith("g:"));
    setContent([...rest, ...others]);
    const hide = await ask(translate(ALONE), { ok: translate("أخفِها") });
    setContent(hide ? [...rest, groupKey(g.key)] : [...rest]);
  };

  return (
    <aside ref={box} className={floating ? "tk-layers tk-layers-floating" : "tk-layers"} aria-label={translate("طبقات الرسم")} hidden={!shown}
      onPointerEnter={stop} onPointerLeave={() => later(LEAVE_MS)}>
      <h3>{translate("طبقات الرسم")}</h3>
      {floating && <label><input type="checkbox" checked={kept} onChange={() => setKept((v) => !v)} /> {translate("أبقِها مفتوحة")}</label>}
      <div className="tk-layer-actions">
        <button type="button" onClick={() => { setHidden([]); setContent([]); }}>{translate("أظهر الكل")}</button>
        <button type="button" onClick={onHideByClick}>{translate("أخفِ بالنقر على اللوحة")}</button>
      </div>
      {layers.length === 0 ? <p>{translate("لا طبقات في هذا المخطط.")}</p> : (
        <>
          <input type="search" value={query} placeholder={translate("ابحث في الطبقات…")} aria-label={translate("ابحث في الطبقات…")} onChange={(e) => setQuery(e.target.value)} />
          <div className="tk-layer-roles" role="group" aria-label={translate("حسب الدور")}>
            {ROLES.filter(([role]) => withRole(role).length).map(([role, label]) => {
              const ids = withRole(role);
              const off = ids.every((id) => hidden.includes(id));
              return (
                <button key={role} type="button" aria-pressed={off}
                  onClick={() => setHidden(off ? hidden.filter((h) => !ids.includes(h)) : [...new Set([...hidden, ...ids])])}>
                  {translate("أخفِ {r} ({n})", { r: translate(label), n: ids.length })}
                </button>
              );
            })}
          </div>
          <ul data-testid="tk-layers">
            {listed.map((l) => (
              <li key={l.id}>
                <label>
                  <input type="checkbox" checked={!hidden.includes(l.id)} onChange={() => toggleLayer(l.id)} /> <bdi>{l.name}</bdi>
                  {count(l.id) > 0 && <small> ({count(l.id)})</small>}
                </label>
              </li>
            ))}
          </ul>
        </>
      )}
      <h4>{translate("حسب اللون (داخل الطبقات الظاهرة)")}</h4>
      {layers.length === 0 && <p className="tk-hint">{translate(NO_LAYERS)}</p>}
      <p data-testid="tk-groups-shown">{translate("{a} من {b} مجموعة ظاهرة", { a: shownGroups.length, b: groups.length })}</p>
      <ul data-testid="tk-groups">
        {groups.map((g) => (
          <li key={g.key}>
            <label>
              <input type="checkbox" checked={!chidden.includes(groupKey(g.key))} onChange={() => toggleContent(groupKey(g.key))} />{" "}
              <span className="tk-swatch" style={{ background: g.col, display: "inline-block", width: 14, height: Math.max(2, Math.min(8, g.lw * 2)) }} />{" "}
              <bdi>{g.col} · {g.lw}</bdi>{g.dashed && <> · {translate("متقطع")}</>} ({g.n})
            </label>{" "}
            <button type="button" onClick={() => void alone(g)}>{translate("وحدها")}</button>
          </li>
        ))}
      </ul>
      <label>
        <input type="checkbox" checked={!chidden.includes(TEXT_KEY)} onChange={() => toggleContent(TEXT_KEY)} /> {translate("النصوص (الكتابة)")}
      </label>
    </aside>
  );
}
