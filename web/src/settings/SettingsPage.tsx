// The settings screen: company identity, way of working, default percentages, the company's BOQ
// templates, and the data section (storage, backups, daily snapshots, drawing copies, samples).
import { Suspense, lazy, useEffect, useMemo, useRef, useState } from "react";
import { clearDrawingCopies, clearSamples, replaceAll, saveSettings, splitPricingOn } from "../data/actions";
import { current, useCompany, useStorageInfo } from "../data/store";
import type { Settings } from "../data/model";
import { getLanguage, translate } from "../i18n";
import { channel, errorMessage, isDesktop } from "../shell/api";
import { ask, inform } from "../shell/dialogs";
import type { PageProps } from "../shell/pages";
import { saveBytesAt } from "../shell/save";
import { Field, NumberInput, TwoStepDelete } from "../shell/widgets";
import { Loaded } from "../home/HomePage";
import { customTemplates } from "../home/templates";
import {
  BAD_BACKUP, BAD_SNAPSHOT, backupName, backupText, drawingCopies, mebibytes, readBackup, readSnapshot, sampleCount,
  sizeKb, snapshotDate, snapshotRecords, type SnapshotRecord,
} from "./backup";
import { settingsWriter, staleDaysOf, takeoffOnlyFields } from "./form";
import { IMAGE_TYPES, LOGO_MAX, STAMP_MAX } from "./image";
import { ImageError, prepareImage } from "../quote/image";

const NOTE_MS = 2500;

// The designer brings the quotation's document code with it: loaded when it is opened.
const DesignerDialog = lazy(() => import("../quote/issue/DesignerDialog").then((m) => ({ default: m.DesignerDialog })));

export function SettingsPage(props: PageProps) {
  return <Loaded>{() => <SettingsScreen {...props} />}</Loaded>;
}

function useNote(): [string | null, (t: string) => void] {
  const [note, setNote] = useState<string | null>(null);
  useEffect(() => {
    if (note === null) return;
    const t = setTimeout(() => setNote(null), NOTE_MS);
    return () => clearTimeout(t);
  }, [note]);
  return [note, setNote];
}

function SettingsScreen({ go }: PageProps) {
  const db = useCompany();
  const [note, setNote] = useNote();
  // The form shows typed fields at once; the store gets them after the pause.
  const [form, setForm] = useState<Partial<Settings>>({});
  const writer = useMemo(() => settingsWriter(() => current().settings, saveSettings, () => setNote(translate("حُفظت الإعدادات"))), [setNote]);
  useEffect(() => () => writer.flush(), [writer]);
  const s = { ...db.settings, ...form } as Settings;
  const type = (fields: Partial<Settings>) => {
    setForm((f) => ({ ...f, ...fields }));
    writer.edit(fields);
  };
  const tick = (fields: Partial<Settings>) => writer.now(fields);
  const split = splitPricingOn(s);

  return (
    <section className="settings">
      <h1>{translate("الإعدادات")}</h1>
      {note && <p className="saved-note" role="status">{note}</p>}

      <fieldset className="panel">
        <legend>{translate("الشركة")}</legend>
        <Field label={translate("اسم الشركة")} htmlFor="st-name">
          <input id="st-name" className="input" value={s.companyName ?? ""} onChange={(e) => type({ companyName: e.target.value })} />
        </Field>
        <Field label={translate("المدينة")} htmlFor="st-city">
          <input id="st-city" className="input" value={s.city ?? ""} onChange={(e) => type({ city: e.target.value })} />
        </Field>
        <Field label={translate("العملة")} htmlFor="st-currency">
          <input id="st-currency" className="input" value={s.currency ?? ""} onChange={(e) => type({ currency: e.target.value, currencyEdited: true })} />
        </Field>
        <ImageField label={translate("الشعار")} value={s.logo} max={LOGO_MAX} whiteDefault={false} onChange={(v) => tick({ logo: v })} />
        <ImageField label={translate("الختم")} value={s.stamp} max={STAMP_MAX} whiteDefault onChange={(v) => tick({ stamp: v })}
          hint={translate("يظهر أسفل عرض السعر في خانة الختم. صوّر الختم على ورق أبيض، ويزيل البرنامج الخلفية البيضاء.")} />
        <label className="check">
          <input type="checkbox" checked={s.stampOnQuotes !== false} onChange={(e) => tick({ stampOnQuotes: e.target.checked })} />
          {translate("اطبع الختم على عروض الأسعار")}
        </label>
      </fieldset>

      <fieldset className="panel">
        <legend>{translate("طريقة العمل")}</legend>
        <label className="check">
          <input type="checkbox" checked={s.takeoffOnly === true} onChange={(e) => tick(takeoffOnlyFields(e.target.checked))} />
          {translate("حصر كميات فقط (بلا تسعير)")}
        </label>
        <label className="check">
          <input type="checkbox" checked={split} onChange={(e) => tick({ splitPricing: e.target.checked })} />
          {translate("الكميات أولاً: يبدأ كل مشروع جديد بمرحلة حصر الكميات")}
        </label>
        <label className={"check" + (split ? "" : " disabled")}>
          <input type="checkbox" disabled={!split} checked={s.lockQty === true} onChange={(e) => tick({ lockQty: e.target.checked })} />
          {translate("اقفل الكميات بعد تسليمها للتسعير")}
        </label>
        <button type="button" className="btn" onClick={() => go({ page: "qty-templates", from: "settings" })}>{translate("قوالب الكميات…")}</button>
      </fieldset>

      <fieldset className="panel">
        <legend>{translate("النسب الافتراضية")}</legend>
        {([
          ["overheadPct", translate("المصاريف العامة ٪")],
          ["contingencyPct", translate("الطوارئ ٪")],
          ["profitPct", translate("الربح ٪")],
          ["vatPct", translate("ضريبة القيمة المضافة ٪")],
        ] as const).map(([k, label]) => (
          <Field key={k} label={label} htmlFor={"st-" + k}>
            <NumberInput id={"st-" + k} className="input num" value={Number(s[k]) || 0} onChange={(n) => type({ [k]: n })} />
          </Field>
        ))}
        <Field label={translate("عمر السعر بالأيام قبل أن يُعدّ قديماً")} htmlFor="st-stale">
          <NumberInput id="st-stale" className="input num" value={Number(s.staleDays) || 0} onChange={(n) => type({ staleDays: staleDaysOf(n) })} />
        </Field>
      </fieldset>

      <Templates settings={db.settings} onDelete={(id) => tick({ customTemplates: customTemplates(current().settings).filter((t) => t.id !== id) })} />
      <QuoteTemplate />
      <DataSection setNote={setNote} />
    </section>
  );
}

function ImageField({ label, value, max, whiteDefault, hint, onChange }: {
  label: string;
  value: unknown;
  max: number;
  whiteDefault: boolean;
  hint?: string;
  onChange: (v: string | undefined) => void;
}) {
  const [white, setWhite] = useState(whiteDefault);
  const input = useRef<HTMLInputElement>(null);
  const pick = async (file: File | undefined) => {
    if (!file) return;
    try {
      onChange(await prepareImage(new Uint8Array(await file.arrayBuffer()), { max, removeWhite: white }));
    } catch (failure) {
      await inform(translate(failure instanceof ImageError ? failure.text : "تعذّر قراءة الصورة."));
    }
  };
  const shown = typeof value === "string" && value.startsWith("data:image/") ? value : null;
  return (
    <div className="image-field">
      <span className="label">{label}</span>
      {shown && <img src={shown} alt={label} className="preview" />}
      <input ref={input} type="file" accept={IMAGE_TYPES.join(",")} hidden aria-label={label}
        onChange={(e) => { void pick(e.target.files?.[0]); e.target.value = ""; }} />
      <button type="button" className="btn" onClick={() => input.current?.click()}>{translate("اختر صورة")}</button>
      {shown && <button type="button" className="btn" onClick={() => onChange(undefined)}>{translate("أزل")}</button>}
      <label className="check"><input type="checkbox" checked={white} onChange={(e) => setWhite(e.target.checked)} />{translate("أزل الخلفية البيضاء")}</label>
      {hint && <p className="muted">{hint}</p>}
    </div>
  );
}

function Templates({ settings, onDelete }: { settings: Settings; onDelete: (id: string) => void }) {
  const list = customTemplates(settings);
  return (
    <fieldset className="panel">
      <legend>{translate("قوالب جداول الكميات")}</legend>
      {list.length === 0 ? <p className="muted">{translate("لا قوالب للشركة بعد. افتح مشروعاً واحفظه قالباً من قائمة «ملف».")}</p> : (
        <ul className="templates">
          {list.map((t) => (
            <li key={t.id}>
              <span>{t.title}</span> <span className="muted">{translate("{n} بنداً", { n: t.items.length })}</span>
              <TwoStepDelete onConfirm={() => onDelete(t.id)} />
            </li>
          ))}
        </ul>
      )}
    </fieldset>
  );
}

function QuoteTemplate() {
  const [open, setOpen] = useState(false);
  return (
    <fieldset className="panel">
      <legend>{translate("قالب عرض السعر")}</legend>
      <p className="muted">{translate("شكل عرض السعر الذي يصل العميل: الأعمدة والنصوص والدفعات والشروط، لكل المشاريع.")}</p>
      <button type="button" className="btn" onClick={() => setOpen(true)}>{translate("صمّم قالب عرض السعر")}</button>
      {open && <Suspense fallback={null}><DesignerDialog onClose={() => setOpen(false)} /></Suspense>}
    </fieldset>
  );
}

function DataSection({ setNote }: { setNote: (t: string) => void }) {
  const db = useCompany();
  const info = useStorageInfo();
  const [snapshots, setSnapshots] = useState<SnapshotRecord[]>([]);
  const restoreInput = useRef<HTMLInputElement>(null);
  useEffect(() => {
    if (!isDesktop) return;
    let live = true;
    channel.invoke<unknown>("snapshots_list").then((a) => { if (live) setSnapshots(snapshotRecords(a)); }, () => undefined);
    return () => { live = false; };
  }, []);
  const copies = drawingCopies(db);
  const samples = sampleCount(db);
  const lang = getLanguage();

  const exportBackup = async () => {
    try {
      const bytes = new TextEncoder().encode(backupText(current()));
      const saved = await saveBytesAt(backupName(), bytes, { name: translate("نسخة احتياطية JSON"), extensions: ["json"] });
      if (!saved) return;
      saveSettings({ ...current().settings, lastBackupAt: new Date().toISOString() });
      setNote(translate("حُفظت النسخة الاحتياطية: {n}", { n: saved.name }));
    } catch (failure) {
      await inform(errorMessage(failure), translate("تعذّر تصدير النسخة الاحتياطية"));
    }
  };
  const restore = async (file: File | undefined) => {
    if (!file) return;
    const tree = readBackup(await file.text().catch(() => ""));
    if (!tree) return inform(translate(BAD_BACKUP));
    if (!(await ask(translate("ستحل بيانات النسخة محل البيانات الحالية كلها (المشاريع والأسعار والجهات). متابعة؟"), { danger: true }))) return;
    try {
      replaceAll(tree);
      setNote(translate("استُعيدت النسخة الاحتياطية."));
    } catch (failure) {
      await inform(errorMessage(failure));
    }
  };
  const restoreSnapshot = async (r: SnapshotRecord) => {
    const d = snapshotDate(r.at, lang);
    if (!(await ask(translate("ستحل بيانات {d} محل البيانات الحالية كلها (المشاريع والأسعار والجهات). إن أردت الرجوع للحالية لاحقاً، صدّر نسخة احتياطية أولاً. متابعة؟", { d }), { danger: true }))) return;
    try {
      const tree = readSnapshot(await channel.invoke<string>("snapshot_read", { name: r.name }));
      if (!tree) return inform(translate(BAD_SNAPSHOT));
      replaceAll(tree);
      setNote(translate("استُعيدت بيانات {d}.", { d }));
    } catch (failure) {
      await inform(errorMessage(failure));
    }
  };

  return (
    <fieldset className="panel data-section">
      <legend>{translate("البيانات والنسخ الاحتياطية")}</legend>
      <p className="storage-line">
        <span>{translate(info.label)}</span>
        {!info.encrypted && <span className="badge stale">{translate("غير مشفّر")}</span>}
        {info.error && <span className="badge stale" title={info.error}>{translate("لم يُحفظ آخر تغيير: {e}", { e: info.error })}</span>}
      </p>
      <div className="row">
        <button type="button" className="btn primary" onClick={() => void exportBackup()}>{translate("صدّر نسخة احتياطية")}</button>
        <input ref={restoreInput} type="file" accept=".json,application/json" hidden aria-label={translate("استعادة نسخة احتياطية")}
          onChange={(e) => { void restore(e.target.files?.[0]); e.target.value = ""; }} />
        <button type="button" className="btn" onClick={() => restoreInput.current?.click()}>{translate("استعادة نسخة احتياطية")}</button>
      </div>
      {typeof db.settings.lastBackupAt === "string" && (
        <p className="muted">{translate("آخر نسخة خارجية: {d}", { d: db.settings.lastBackupAt.slice(0, 10) })}</p>
      )}
      {isDesktop && (
        <div className="snapshots">
          <h3>{translate("النسخ اليومية على هذا الجهاز")}</h3>
          {snapshots.length === 0 ? <p className="muted">{translate("لا نسخ يومية بعد.")}</p> : (
            <ul>
              {snapshots.map((r) => (
                <li key={r.name}>
                  <span className="num">{snapshotDate(r.at, lang)}</span>
                  <span className="muted num">{translate("{n} ك.ب", { n: sizeKb(r.size) })}</span>
                  <button type="button" className="btn" onClick={() => void restoreSnapshot(r)}>{translate("استعد")}</button>
                </li>
              ))}
            </ul>
          )}
        </div>
      )}
      {copies.count > 0 && (
        <p className="row">
          <span>{translate("نسخ المخططات للمقارنة: {n} مخططاً، {mb} م.ب", { n: copies.count, mb: mebibytes(copies.bytes) })}</span>
          <button type="button" className="btn" onClick={async () => {
            if (await ask(translate("تُنسى نسخ المخططات التي يحتفظ بها البرنامج، وتُحذف ملفاتها مع التنظيف الدوري. متابعة؟"))) clearDrawingCopies();
          }}>{translate("أفرغ نسخ المخططات")}</button>
        </p>
      )}
      {samples > 0 && (
        <p className="row">
          <span>{translate("سجلات تجريبية: {n}", { n: samples })}</span>
          <button type="button" className="btn danger" onClick={async () => {
            if (await ask(translate("تُحذف المشاريع والجهات والبنود التجريبية. متابعة؟"), { danger: true })) clearSamples();
          }}>{translate("احذف البيانات التجريبية")}</button>
        </p>
      )}
    </fieldset>
  );
}
