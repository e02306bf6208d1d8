// The catalogue row of the tool bar: the discipline, its elements and the ready items of the active
// one. Choosing an element takes its first measuring tool; the items measured then carry it.
import { useState } from "react";
import { translate } from "../../i18n";
import { ask } from "../../shell/dialogs";
import { CABLE_HINT, DISCIPLINES, elementById, elementsOf, OWN_RIBBON, SECOND_BILL, type Element, type Mode, type ReadyItem } from "./catalogue";
import { setDiscipline, useDiscipline } from "./active";
import { asElement, removeUserElement, saveUserElement, USER_ELEMENT_HINT, userElements, type UserElement } from "./userElements";

export interface CatalogueChoice {
  element: Element;
  chosen?: ReadyItem;
  second?: number | null;
  /** What is measured next starts a new item of the element, once, instead of adding to the last one. */
  fresh?: boolean;
  /** The name typed for the element's new items. */
  typed?: string;
}

const PARAM_LABEL = { h: "الارتفاع أو العمق (م)", w: "العرض (م)", l: "متوسط الطول (م)" } as const;
export const COUNT_HINT = "اختر طريقة العدّ وانقر كل واحد على المخطط، ثم اكتب نوعه في وصف البطاقة أو اختره من المقترحات (فيأخذ كوده). انقر عنصراً معدوداً لتحذفه.";
const MODE_LABEL: Record<Mode, string> = { pt: "عدّ بالنقر", area: "مساحة", length: "طول", cable: "كابل بالمقاس" };

export interface CatalogueBarProps {
  active: CatalogueChoice | null;
  onChange: (next: CatalogueChoice | null) => void;
  notify?: (message: string) => void;
}

export function CatalogueBar({ active, onChange, notify }: CatalogueBarProps) {
  const disc = useDiscipline();
  const [own, setOwn] = useState(() => userElements());
  const [form, setForm] = useState<{ name: string; mode: Mode; desc: string } | null>(null);
  const mine = own.filter((u) => u.disc === disc);
  const els = elementsOf(disc);
  const saveForm = () => {
    if (!form || !form.name.trim()) return;
    const r = saveUserElement({ disc, name: form.name, mode: form.mode, ...(form.desc.trim() ? { desc: form.desc } : {}) });
    setOwn(r.list);
    setForm(null);
    notify?.(r.notice);
  };
  const remove = async (u: UserElement) => {
    const r = removeUserElement(own, u.id);
    if (!r || !(await ask(r.question, { danger: true }))) return;
    setOwn(r.remove());
    if (active?.element.id === asElement(u).id) onChange(null);
  };
  // The other disciplines' elements stay at hand, except those shown only under their own discipline.
  const others = DISCIPLINES.filter((d) => d.id !== disc && !OWN_RIBBON.has(d.id));
  return (
    <div className="tk-catalogue" data-testid="tk-catalogue" role="toolbar" aria-label={translate("عناصر القسم")}>
      <label>
        {translate("القسم")}{" "}
        <select value={disc} onChange={(e) => {
          setDiscipline(e.target.value as typeof disc);
          onChange(null);
        }}>
          {DISCIPLINES.map((d) => <option key={d.id} value={d.id}>{translate(d.label)}</option>)}
        </select>
      </label>
      {els.map((el) => (
        <button
          key={el.id} type="button" aria-pressed={active?.element.id === el.id} title={el.tip ? translate(el.tip) : undefined}
          onClick={() => onChange(active?.element.id === el.id ? null : { element: el })}
        >
          {translate(el.label)}
        </button>
      ))}
      {mine.map((u) => {
        const el = asElement(u);
        return (
          <span key={el.id} className="tk-own-element">
            <button type="button" aria-pressed={active?.element.id === el.id} title={u.desc} onClick={() => onChange(active?.element.id === el.id ? null : { element: el })}>
              {u.name}
            </button>
            <button type="button" aria-label={translate("احذف العنصر «{n}»", { n: u.name })} onClick={() => void remove(u)}>✕</button>
          </span>
        );
      })}
      <button type="button" aria-expanded={form !== null} onClick={() => setForm(form ? null : { name: "", mode: "pt", desc: "" })}>{translate("＋ عنصر خاص")}</button>
      {form && (
        <span className="tk-own-form" role="group" aria-label={translate("عنصر خاص في هذا القسم")}>
          <input aria-label={translate("اسم عنصرك")} maxLength={60} value={form.name} onChange={(e) => setForm({ ...form, name: e.target.value })} />
          <select aria-label={translate("طريقة رسمه")} value={form.mode} onChange={(e) => setForm({ ...form, mode: e.target.value as Mode })}>
            {(Object.keys(MODE_LABEL) as Mode[]).map((m) => <option key={m} value={m}>{translate(MODE_LABEL[m])}</option>)}
          </select>
          <input aria-label={translate("وصفه")} maxLength={200} value={form.desc} onChange={(e) => setForm({ ...form, desc: e.target.value })} />
          <button type="button" disabled={!form.name.trim()} onClick={saveForm}>{translate("احفظه في الشريط")}</button>
          <span className="hint">{translate(USER_ELEMENT_HINT)}</span>
        </span>
      )}
      <select
        aria-label={translate("عناصر الأقسام الأخرى")} data-testid="tk-other-elements"
        value={active && active.element.disc !== disc ? active.element.id : ""}
        onChange={(e) => {
          const el = elementById(e.target.value);
          onChange(el ? { element: el } : null);
        }}
      >
        <option value="">{translate("عناصر الأقسام الأخرى")}</option>
        {others.map((d) => (
          <optgroup key={d.id} label={translate(d.label)}>
            {elementsOf(d.id).map((el) => <option key={el.id} value={el.id}>{translate(el.label)}</option>)}
          </optgroup>
        ))}
      </select>
      {active && SECOND_BILL.has(active.element.id) && (
        <label title={SECOND_BILL.get(active.element.id)!.param === "l" ? translate(CABLE_HINT) : undefined}>
          {translate(PARAM_LABEL[SECOND_BILL.get(active.element.id)!.param])}{" "}
          <input
            type="number" min={0} step="any" data-testid="tk-second-bill" value={active.second ?? ""}
            onChange={(e) => {
              const v = e.target.value.trim() === "" ? null : Number(e.target.value);
              onChange({ ...active, second: v !== null && Number.isFinite(v) && v > 0 ? v : null });
            }}
          />
        </label>
      )}
      {active && (
        <input
          className="tk-element-name" aria-label={translate("اسم البنود الجديدة")} data-testid="tk-element-name"
          placeholder={active.chosen?.name ?? active.element.base ?? active.element.items[0]?.name ?? translate(active.element.label)}
          value={active.typed ?? ""} onChange={(e) => onChange({ ...active, typed: e.target.value || undefined })}
        />
      )}
      {active && (
        <button
          type="button" aria-pressed={active.fresh === true} title={translate("ما تقيسه بعدها يبدأ بنداً جديداً لهذا العنصر مرة واحدة، بدل أن يُضاف إلى آخر بند منه.")}
          onClick={() => onChange({ ...active, fresh: !active.fresh })}
        >{translate("بند جديد")}</button>
      )}
      {active && active.element.mode === "pt" && <span className="hint" data-testid="tk-count-hint">{translate(COUNT_HINT)}</span>}
      {active && active.element.items.length > 0 && (
        <label>
          {translate("البند الجاهز")}{" "}
          <select
            value={active.chosen ? String(active.element.items.indexOf(active.chosen)) : ""}
            onChange={(e) => onChange({ ...active, chosen: e.target.value === "" ? undefined : active.element.items[Number(e.target.value)] })}
          >
            <option value="">{translate(active.element.base ?? active.element.label)}</option>
            {active.element.items.map((it, i) => <option key={i} value={i}>{it.code ? `${it.code} ` : ""}{it.name}</option>)}
          </select>
        </label>
      )}
    </div>
  );
}
