// The drawings panel of the contractors step: per drawing its discipline and level, and one check
// box per package. Ticking records the user's choice for that package only.
import { useState } from "react";
import { translate } from "../../i18n";
import { confirmDrawings, toggleDrawing, type DrawingChoices } from "./choose";
import { levelOf, type Discipline, type Kind } from "./classify";
import type { FolderDrawings } from "./folder";
import type { DrawingSets } from "./plan";
import { DrawingName, type PreviewDeps } from "./DrawingName";

export const DISCIPLINE_LABEL: Record<Discipline, string> = {
  arch: "معماري", struct: "إنشائي", elec: "كهرباء", mech: "ميكانيكا وتكييف", plumb: "صحي", fire: "مكافحة الحريق",
  elv: "التيار الخفيف", land: "تنسيق الموقع", civil: "مدني وبنية تحتية", unknown: "غير معروف",
};
export const KIND_LABEL: Record<Kind, string> = {
  plan: "مسقط", ceiling: "مخطط أسقف", section: "قطاع", elevation: "واجهة", detail: "تفاصيل", schedule: "جدول", site: "الموقع العام", other: "مخططات داخلية",
};
const LEVEL_LABEL = { look: "تحتاج نظرة", likely: "مرجّحة", sure: "مؤكدة" } as const;

/** Why a drawing got its classification, where the level alone does not say. */
function reasonOf(d: { rel?: string; key: string; cls: { review: boolean; src: string; kind: Kind } }): string | null {
  if (d.cls.review) return translate("لم يُعرف");
  if (d.cls.src === "folder" || d.cls.src === "folder-majority") {
    const parts = (d.rel ?? d.key).split("/");
    return parts.length > 1 ? translate("من مجلدها: {v}", { v: parts[parts.length - 2] }) : null;
  }
  if (d.cls.src === "kind") return translate("تخمين: {k} معماري خلفية", { k: translate(KIND_LABEL[d.cls.kind]) });
  return null;
}
const RANK = { look: 0, likely: 1, sure: 2 } as const;
const PANEL_UNDO = 50;

export interface PanelPackage {
  id: string;
  name: string;
}

export function lookText(n: number): string {
  if (n === 1) return translate("لوحة واحدة تحتاج نظرة");
  if (n === 2) return translate("لوحتان تحتاجان نظرة");
  if (n <= 10) return translate("{n} لوحات تحتاج نظرة", { n });
  return translate("{n} لوحة تحتاج نظرة", { n });
}

export function chosenText(n: number): string {
  if (n === 1) return translate("لوحة واحدة ✓");
  if (n === 2) return translate("لوحتان ✓");
  if (n <= 10) return translate("{n} لوحات ✓", { n });
  return translate("{n} لوحة ✓", { n });
}

export function DrawingsPanel({ folder, packages, sets, choices, onChange, onCorrect, preview = null }: {
  folder: FolderDrawings;
  packages: readonly PanelPackage[];
  sets: DrawingSets;
  choices: DrawingChoices;
  onChange: (next: DrawingChoices) => void;
  /** Told after the user ticked or unticked a drawing, with the choices that followed. */
  onCorrect?: (key: string, next: DrawingChoices) => void;
  preview?: PreviewDeps | null;
}) {
  const confirmed = (key: string) => Object.prototype.hasOwnProperty.call(choices.ok, key);
  const rows = folder.drawings
    .map((d, i) => ({ d, i, level: levelOf(d.cls, confirmed(d.key)) }))
    .sort((a, b) => RANK[a.level] - RANK[b.level] || a.i - b.i);
  const looking = rows.filter((r) => r.level === "look").length;
  const [onlyLook, setOnlyLook] = useState(looking > 0);
  // The panel's own undo of its last 50 changes.
  const [past, setPast] = useState<DrawingChoices[]>([]);
  const edit = (next: DrawingChoices) => {
    setPast((p) => [...p, choices].slice(-PANEL_UNDO));
    onChange(next);
  };
  const back = () => {
    const prev = past[past.length - 1];
    if (!prev) return;
    setPast((p) => p.slice(0, -1));
    onChange(prev);
  };
  const shown = onlyLook ? rows.filter((r) => r.level === "look") : rows;
  const unconfirmed = rows.filter((r) => r.level !== "look" && !confirmed(r.d.key)).map((r) => r.d.key);

  return (
    <div className="drawings-panel" data-testid="drawings-panel">
      <p>{translate("اللوحة المحددة تُنسخ في مجلد «المخططات» بجانب ملف الحرفة. الاقتراح من رقم اللوحة واسمها ومجلدها (لا يُفتح الملف).")}</p>
      {looking > 0 && <p>{lookText(looking)}</p>}
      <p>{(["look", "likely", "sure"] as const).map((l) => `${translate(LEVEL_LABEL[l])}: ${rows.filter((r) => r.level === l).length}`).join(" · ")}</p>
      {folder.aux.length > 0 && <p>{folder.aux.length === 1 ? translate("صورة واحدة مرفقة بملفات DWG تُنسخ معها") : translate("{n} صورة مرفقة بملفات DWG تُنسخ معها", { n: folder.aux.length })}</p>}
      <label><input type="checkbox" checked={onlyLook} onChange={(e) => setOnlyLook(e.target.checked)} />{translate("ما يحتاج نظرة فقط")}</label>
      <button type="button" disabled={unconfirmed.length === 0} onClick={() => edit(confirmDrawings(choices, unconfirmed))}>{translate("أكّد المرجّحة والمؤكدة")}</button>
      <button type="button" disabled={past.length === 0} onClick={back}>{translate("تراجع")}</button>
      <table>
        <thead>
          <tr>
            <th>{translate("اللوحة")}</th><th>{translate("التخصص")}</th><th>{translate("الدرجة")}</th>
            {packages.map((p) => <th key={p.id}>{p.name}<br />{chosenText(sets.chosen.get(p.id)?.length ?? 0)}</th>)}
          </tr>
        </thead>
        <tbody>
          {shown.map(({ d, level }) => (
            <tr key={d.key} data-testid="drawing-row">
              <td><DrawingName entry={d.entry} title={d.rel !== d.name ? d.rel : undefined} code={d.cls.code} deps={preview} /></td>
              <td>{translate(DISCIPLINE_LABEL[d.cls.discipline])} · {translate(KIND_LABEL[d.cls.kind])}</td>
              <td>
                <span className={`chip level-${level}`} data-testid="level-chip">{translate(LEVEL_LABEL[level])}{reasonOf(d) && <small> {reasonOf(d)}</small>}{confirmed(d.key) && <span title={translate("أكّدتها")}> ✓</span>}</span>
                {level === "look" && <button type="button" onClick={() => edit(confirmDrawings(choices, [d.key]))}>{translate("أكّد")}</button>}
              </td>
              {packages.map((p) => {
                const auto = sets.auto.get(p.id)?.includes(d.key) ?? false;
                const on = sets.chosen.get(p.id)?.includes(d.key) ?? false;
                return (
                  <td key={p.id}>
                    <input type="checkbox" aria-label={`${p.name}: ${d.name}`} checked={on} title={on && !auto ? translate("غير مقترحة: أضفتها بنفسك") : undefined}
                      onChange={(e) => {
                      const next = toggleDrawing(choices, p.id, d.key, auto, e.target.checked);
                      edit(next);
                      onCorrect?.(d.key, next);
                    }} />
                  </td>
                );
              })}
            </tr>
          ))}
        </tbody>
      </table>
    </div>
  );
}
