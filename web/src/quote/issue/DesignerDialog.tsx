// The quotation template designer (basic tab): looks, company details, the page's look, the shown
// blocks, the payment schedule, numbering and the printed columns. Closed by "تم" or Escape.

import { useEffect, useRef, useState } from "react";
import { AdvancedLayout, type AdvancedHandle } from "./AdvancedLayout";
import { buildQuoteDocument } from "../document";
import { displayedNumber } from "../number";
import { printHtml } from "../output";
import { quoteLanguage } from "../exports";
import { change } from "../../data/store";
import type { CompanyDb as StoredDb } from "../../data/model";
import { useCompanyDb } from "../../pricing/boqStore";
import type { CompanyDb } from "../../pricing/model";
import { tr, type Translate } from "../../pricing/external";
import { defaultTemplate, effectiveTemplate, paymentRows, type PaymentRow } from "../template";
import { addPayment, applyLook, capText, LIMITS, nextNumberSetting, PAYMENT_PRESETS, paymentPct, paymentSum, undoLook, validityDays, type LookId, type StoredTemplate } from "./designer";

function saveSettings(fn: (settings: CompanyDb["settings"]) => CompanyDb["settings"]) {
  change((stored) => {
    const db = stored as unknown as CompanyDb;
    const settings = fn(db.settings);
    return settings === db.settings ? [stored, undefined] : [{ ...db, settings } as unknown as StoredDb, undefined];
  });
}

function storedTemplate(db: CompanyDb): StoredTemplate {
  const v = db.settings.quoteTemplate;
  return v && typeof v === "object" && !Array.isArray(v) ? (v as StoredTemplate) : {};
}

const setTemplate = (fn: (t: StoredTemplate) => StoredTemplate) =>
  saveSettings((s) => ({ ...s, quoteTemplate: fn(s.quoteTemplate && typeof s.quoteTemplate === "object" ? (s.quoteTemplate as StoredTemplate) : {}) }));

const LOOK_NAMES: Record<LookId, string> = { formal: "رسمي", modern: "حديث", compact: "مضغوط" };
const LOOK_HINTS: Partial<Record<LookId, string>> = { compact: "بلا خلفيات وخط أصغر وهوامش ضيقة، أقل عدد صفحات للعروض الطويلة" };
const FONTS: [string, string][] = [["noto", "Noto Sans Arabic"], ["segoe", "Segoe UI"], ["tahoma", "Tahoma"], ["arial", "Arial"], ["times", "Times New Roman"]];
const BASE_COLUMNS = ["no", "code", "zone", "img", "desc", "unit", "qty", "unitPrice", "total"] as const;
const COLUMN_HEADS: Record<string, string> = { no: "م", code: "الرمز", zone: "المنطقة", img: "صورة", desc: "البيان", unit: "الوحدة", qty: "الكمية", unitPrice: "سعر الوحدة", total: "الإجمالي" };
const COMPANY_FIELDS: [string, string][] = [
  ["companyNameEn", "اسم الشركة بالإنجليزية"],
  ["vatNo", "الرقم الضريبي"],
  ["crNo", "السجل التجاري"],
  ["phone", "الهاتف"],
  ["email", "البريد الإلكتروني"],
  ["address", "العنوان"],
  ["addressEn", "العنوان بالإنجليزية"],
];

function Num({ label, value, min, max, onCommit }: { label: string; value: number; min: number; max: number; onCommit: (v: number) => void }) {
  return (
    <label>
      {label}
      <input type="number" min={min} max={max} value={value} onChange={(e) => {
        const v = Number(e.currentTarget.value);
        if (Number.isFinite(v)) onCommit(Math.min(max, Math.max(min, v)));
      }} />
    </label>
  );
}

/** Rows of a payment schedule: description and percentage, presets, and the sum marked when not 100. */
export function PaymentRowsEditor({ rows, onChange, t }: { rows: PaymentRow[]; onChange: (rows: PaymentRow[]) => void; t: Translate }) {
  const setRows = onChange;
  const sum = paymentSum(rows);
  return (
    <div className="payment-rows">
          {rows.map((r, i) => (
        <div key={i} className="payment-row">
          <input aria-label={t("وصف الدفعة")} value={r.label} onChange={(e) => setRows(rows.map((x, j) => (j === i ? { ...x, label: capText(e.currentTarget.value, 120) } : x)))} />
          <input aria-label={t("النسبة ٪")} type="number" min={0} max={100} step={5} value={r.pct} onChange={(e) => setRows(rows.map((x, j) => (j === i ? { ...x, pct: paymentPct(Number(e.currentTarget.value)) } : x)))} />
          <button type="button" onClick={() => setRows(rows.filter((_, j) => j !== i))}>
            {t("احذف")}
          </button>
        </div>
      ))}
      <button type="button" onClick={() => setRows(addPayment(rows))}>
        {t("+ دفعة")}
      </button>
      {PAYMENT_PRESETS.map((p, i) => (
        <button key={i} type="button" onClick={() => setRows(p.map((r) => ({ label: t(r.label), pct: r.pct })))}>
          {p.map((r) => r.pct).join(" / ")}
        </button>
      ))}
      <button type="button" onClick={() => setRows([])}>
        {t("امسح الدفعات")}
      </button>
      <p className={sum === 100 || rows.length === 0 ? "note" : "note warn"}>{t("المجموع {s}٪", { s: sum })}</p>
    </div>
  );
}

export function DesignerDialog({ onClose, t = tr }: { onClose: () => void; t?: Translate }) {
  const db = useCompanyDb();
  const stored = storedTemplate(db);
  const tpl = effectiveTemplate(db.settings);
  const [before, setBefore] = useState<StoredTemplate | null>(null);
  const [tab, setTab] = useState<"basic" | "advanced">("basic");
  // Projects with lines to preview the template on, the company's own before the sample.
  const previewable = db.projects.filter((p) => p.lines.length > 0).sort((a, b) => Number(a.isSample === true) - Number(b.isSample === true));
  const [previewId, setPreviewId] = useState(previewable[0]?.id ?? "");
  const preview = previewable.find((p) => p.id === previewId);
  const advanced = useRef<AdvancedHandle>(null);
  // Closing saves what the free layout has pending first.
  const close = useRef(onClose);
  close.current = () => (advanced.current?.flush(), onClose());
  useEffect(() => {
    const onKey = (e: KeyboardEvent) => e.key === "Escape" && close.current();
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, []);
  const set = (k: string, v: unknown) => setTemplate((x) => ({ ...x, [k]: v }));
  const rows: PaymentRow[] = paymentRows(stored.payments);
  const setRows = (r: PaymentRow[]) => set("payments", r);
  const s = db.settings as Record<string, unknown>;

  return (
    <div className="dialog-backdrop">
      <div role="dialog" aria-modal="true" aria-label={t("مصمم قالب عرض السعر")} className="dialog designer">
        <h2>{t("مصمم قالب عرض السعر")}</h2>
        <div className="designer-preview">
          <select aria-label={t("مشروع المعاينة")} value={previewId} onChange={(e) => setPreviewId(e.currentTarget.value)}>
            {previewable.map((p) => (
              <option key={p.id} value={p.id}>
                {p.name}
              </option>
            ))}
          </select>
          <button
            type="button"
            disabled={!preview}
            onClick={() => {
              advanced.current?.flush();
              if (preview) void printHtml(buildQuoteDocument(db, preview, { lang: quoteLanguage(preview), number: displayedNumber(preview) }).html);
            }}
          >
            {t("اطبع المعاينة")}
          </button>
        </div>
        <div role="tablist">
          <button type="button" role="tab" aria-selected={tab === "basic"} onClick={() => setTab("basic")}>
            {t("أساسي")}
          </button>
          <button type="button" role="tab" aria-selected={tab === "advanced"} onClick={() => setTab("advanced")}>
            {t("متقدم")}
          </button>
        </div>
        {tab === "advanced" && (
          <AdvancedLayout
            ref={advanced}
            on={tpl.mode === "advanced"}
            html={tpl.advancedHtml}
            landscape={tpl.orientation === "landscape"}
            onToggle={(on) => set("mode", on ? "advanced" : "simple")}
            onSave={(html) => set("advancedHtml", html)}
            t={t}
          />
        )}
        {tab === "basic" && (<>
        <section>
          <h3>{t("الشكل")}</h3>
          {(Object.keys(LOOK_NAMES) as LookId[]).map((id) => (
            <button key={id} type="button" title={LOOK_HINTS[id] && t(LOOK_HINTS[id])} onClick={() => {
              const r = applyLook(stored, id);
              setBefore(r.before);
              setTemplate(() => r.template);
            }}>
              {t(LOOK_NAMES[id])}
            </button>
          ))}
          {before && (
            <button type="button" onClick={() => (setTemplate((x) => undoLook(x, before)), setBefore(null))}>
              {t("تراجع عن الشكل")}
            </button>
          )}
        </section>
        <section>
          <h3>{t("بيانات الشركة في رأس العرض")}</h3>
          {COMPANY_FIELDS.map(([k, label]) => (
            <label key={k}>
              {t(label)}
              <input value={typeof s[k] === "string" ? (s[k] as string) : ""} onChange={(e) => {
                const v = capText(e.currentTarget.value, 200);
                saveSettings((x) => ({ ...x, [k]: v }));
              }} />
            </label>
          ))}
          <label>
            <input type="checkbox" checked={tpl.bilingual} onChange={(e) => set("bilingual", e.currentTarget.checked)} />
            {t("عرض ثنائي اللغة")}
          </label>
        </section>
        <section>
          <h3>{t("المظهر")}</h3>
          <label>
            {t("نمط الجدول")}
            <select value={tpl.style} onChange={(e) => set("style", e.currentTarget.value)}>
              <option value="standard">{t("عادي")}</option>
              <option value="bordered">{t("بحدود")}</option>
              <option value="plain">{t("بسيط")}</option>
            </select>
          </label>
          <label>
            {t("اتجاه الصفحة")}
            <select value={tpl.orientation} onChange={(e) => set("orientation", e.currentTarget.value)}>
              <option value="portrait">{t("طولي")}</option>
              <option value="landscape">{t("عرضي")}</option>
            </select>
          </label>
          <label>
            {t("الخط")}
            <select value={tpl.font} onChange={(e) => set("font", e.currentTarget.value)}>
              {FONTS.map(([k, name]) => (
                <option key={k} value={k}>
                  {name}
                </option>
              ))}
            </select>
          </label>
          <label>
            {t("لون التمييز")}
            <input type="color" value={tpl.color} onChange={(e) => set("color", e.currentTarget.value)} />
          </label>
          <label>
            {t("لون النص")}
            <input type="color" value={tpl.textColor} onChange={(e) => set("textColor", e.currentTarget.value)} />
          </label>
          <Num label={t("حجم العنوان (pt)")} value={tpl.headSize} min={10} max={30} onCommit={(v) => set("headSize", v)} />
          <Num label={t("حجم خط النص (pt)")} value={tpl.textSize} min={7} max={14} onCommit={(v) => set("textSize", v)} />
          {(["t", "b", "r", "l"] as const).map((side) => (
            <Num key={side} label={t(({ t: "الهامش العلوي", b: "الهامش السفلي", r: "الهامش الأيمن", l: "الهامش الأيسر" } as const)[side])} value={tpl.margins[side]} min={0} max={40} onCommit={(v) => set("margins", { ...tpl.margins, [side]: v })} />
          ))}
        </section>
        <section>
          <h3>{t("الأقسام الظاهرة")}</h3>
          {(["words", "signature", "qr"] as const).map((k) => (
            <label key={k}>
              <input type="checkbox" checked={tpl[k]} onChange={(e) => set(k, e.currentTarget.checked)} />
              {t(({ words: "المبلغ كتابةً", signature: "التوقيع", qr: "رمز QR" } as const)[k])}
            </label>
          ))}
          {(["terms", "payments", "stamp", "logo"] as const).map((k) => (
            <label key={k}>
              <input type="checkbox" checked={tpl.hide[k] !== true} onChange={(e) => set("hide", { ...tpl.hide, [k]: !e.currentTarget.checked })} />
              {t(({ terms: "الشروط والملاحظات", payments: "جدول الدفعات", stamp: "الختم", logo: "الشعار" } as const)[k])}
            </label>
          ))}
        </section>
        <section>
          <h3>{t("جدول الدفعات")}</h3>
          <PaymentRowsEditor rows={rows} onChange={setRows} t={t} />
        </section>
        <section>
          <h3>{t("رقم العرض وصلاحيته")}</h3>
          <label>
            {t("بادئة الرقم")}
            <input value={tpl.numberPrefix} onChange={(e) => set("numberPrefix", capText(e.currentTarget.value, LIMITS.prefix))} />
          </label>
          <label>
            {t("الرقم التالي")}
            <input type="number" min={1} value={typeof s.nextQuoteNo === "number" ? s.nextQuoteNo : 1} onChange={(e) => {
              const v = nextNumberSetting(Number(e.currentTarget.value));
              saveSettings((x) => ({ ...x, nextQuoteNo: v }));
            }} />
          </label>
          <label>
            {t("الصلاحية (أيام)")}
            <input type="number" min={0} max={365} value={tpl.validityDays} onChange={(e) => set("validityDays", validityDays(Number(e.currentTarget.value)))} />
          </label>
          <p className="help">{t("يُعطى كل مشروع رقمه عند أول طباعة ويبقى ثابتاً. 0 في الصلاحية = لا تُذكر.")}</p>
        </section>
        <PrintedContentSection t={t} />
        </>)}
        <button type="button" className="close" onClick={() => close.current()}>
          {t("تم")}
        </button>
      </div>
    </div>
  );
}

/** The printed columns and content of the quotation: in the designer, and as a section of its own on the quotation step. */
export function PrintedContentSection({ t = tr }: { t?: Translate }) {
  const db = useCompanyDb();
  const tpl = effectiveTemplate(db.settings);
  const set = (k: string, v: unknown) => setTemplate((x) => ({ ...x, [k]: v }));
  return (
    <section>
      <h3>{t("الأعمدة والمحتوى المطبوع")}</h3>
      {BASE_COLUMNS.map((k) => (
        <div key={k} className="column-row">
          <label>
            <input type="checkbox" disabled={k === "no" || k === "desc"} checked={k === "no" || k === "desc" || (tpl.cols as Record<string, boolean | undefined>)[k] !== false} onChange={(e) => set("cols", { ...tpl.cols, [k]: e.currentTarget.checked })} />
            {t(COLUMN_HEADS[k])}
          </label>
          <input aria-label={t("عنوان العمود {c}", { c: t(COLUMN_HEADS[k]) })} placeholder={t(COLUMN_HEADS[k])} value={tpl.titles[k] ?? ""} onChange={(e) => set("titles", { ...tpl.titles, [k]: capText(e.currentTarget.value, LIMITS.colTitle) })} />
        </div>
      ))}
      <label>
        {t("التجميع")}
        <select value={tpl.groupBy} onChange={(e) => set("groupBy", e.currentTarget.value)}>
          <option value="division">{t("حسب القسم")}</option>
          <option value="zone">{t("حسب المنطقة")}</option>
          <option value="none">{t("بلا تجميع")}</option>
        </select>
      </label>
      <label>
        {t("عنوان المستند")}
        <input value={tpl.title} onChange={(e) => set("title", capText(e.currentTarget.value, LIMITS.title))} />
      </label>
      <label>
        <input type="checkbox" checked={tpl.subtotals} onChange={(e) => set("subtotals", e.currentTarget.checked)} />
        {t("إجمالي كل مجموعة")}
      </label>
      <label>
        <input type="checkbox" checked={tpl.breakdown} onChange={(e) => set("breakdown", e.currentTarget.checked)} />
        {t("تفصيل السعر")}
      </label>
      <label>
        {t("الشروط والملاحظات")}
        <textarea value={tpl.terms} onChange={(e) => set("terms", capText(e.currentTarget.value, LIMITS.terms))} />
      </label>
      <label>
        <input type="checkbox" checked={tpl.cover} onChange={(e) => set("cover", e.currentTarget.checked)} />
        {t("صفحة غلاف قبل العرض")}
      </label>
      {tpl.cover && (
        <>
          <textarea aria-label={t("نص الغلاف")} value={tpl.coverIntro} onChange={(e) => set("coverIntro", capText(e.currentTarget.value, LIMITS.coverIntro))} />
          <input aria-label={t("سطر التواصل أسفل الغلاف")} value={tpl.coverContact} onChange={(e) => set("coverContact", capText(e.currentTarget.value, LIMITS.coverContact))} />
        </>
      )}
      <button type="button" onClick={() => setTemplate(() => ({ ...(defaultTemplate() as unknown as StoredTemplate) }))}>
        {t("أعد القالب إلى الأصل")}
      </button>
    </section>
  );
}
