// The workspace's export menu and the PDF export dialog. The work is done in actions.ts.
import { useEffect, useMemo, useRef, useState } from "react";
import { setCommandHandler } from "../measure/hooks";
import type { Action } from "../measure/commands";
import { translate } from "../../i18n";
import {
  canUnderlay, exportAllSheetsDxf, NOTHING_TO_EXPORT, exportSchedule, exportSheetDxf, exportSheetsPdf, importDxfFiles, previewOf, printRooms, rememberPdfOptions, type ExportContext, type SheetChoice,
} from "./actions";
import { CLIENT_PRESET, PDF_OPTIONS_KEY, readPdfOptions, COLUMN_TITLES, TABLE_COLUMNS, type PdfOptions } from "./pdfLayout";
import { Preview } from "./Preview";
import type { ExportSheet, OverlayInput } from "./sheetsPdf";
import "./exports.css";

const messageOf = (err: unknown) => (err instanceof Error ? err.message : String(err));

function storedOptions(): PdfOptions {
  try {
    return readPdfOptions(localStorage.getItem(PDF_OPTIONS_KEY));
  } catch {
    return readPdfOptions(null);
  }
}

export interface ExportMenuProps {
  context: () => ExportContext;
  onNotice: (text: string) => void;
}

export function ExportMenu({ context, onNotice }: ExportMenuProps) {
  const [open, setOpen] = useState(false);
  const [dialog, setDialog] = useState(false);
  const [busy, setBusy] = useState<string | null>(null);
  const run = async (work: () => Promise<string | null>) => {
    setOpen(false);
    setBusy(translate("يجهّز الملف…"));
    try {
      const notice = await work();
      if (notice) onNotice(notice);
    } catch (err) {
      onNotice(messageOf(err));
    } finally {
      setBusy(null);
    }
  };
  // The sheets' dialog opens only over measurements.
  const openPdf = () => {
    setOpen(false);
    if (context().session.state.meas.length) setDialog(true);
    else onNotice(translate(NOTHING_TO_EXPORT));
  };
  // The typed commands of the exports run the same entries of this menu.
  const entries = useRef<Partial<Record<Action, () => void>>>({});
  entries.current = {
    export: () => openPdf(),
    openings: () => void run(() => exportSchedule(context(), "openings")),
    schedule: () => void run(() => exportSchedule(context(), "rooms")),
    roomspdf: () => void run(() => printRooms(context())),
    dxfout: () => void run(() => exportSheetDxf(context())),
    dxfin: () => void run(() => importDxfFiles(context())),
  };
  useEffect(() => {
    const actions = Object.keys(entries.current) as Action[];
    for (const a of actions) setCommandHandler(a, () => entries.current[a]?.());
    return () => actions.forEach((a) => setCommandHandler(a, null));
  }, []);
  return (
    <span className="tk-export">
      <button type="button" aria-expanded={open} data-testid="tk-export" onClick={() => setOpen((o) => !o)} disabled={busy !== null}>
        {translate("تصدير")}
      </button>
      {busy && <span role="status" data-testid="tk-export-busy">{busy}</span>}
      {open && (
        <ul className="tk-export-menu" role="menu">
          <li><button type="button" role="menuitem" onClick={openPdf}>{translate("صدّر لوحات الحصر PDF…")}</button></li>
          <li><button type="button" role="menuitem" data-testid="tk-export-items" onClick={() => void run(() => exportSchedule(context(), "items"))}>{translate("جدول بنود الحصر (Excel)")}</button></li>
          <li><button type="button" role="menuitem" onClick={() => void run(() => exportSchedule(context(), "openings"))}>{translate("جدول الأبواب والنوافذ (Excel)")}</button></li>
          <li><button type="button" role="menuitem" onClick={() => void run(() => exportSchedule(context(), "rooms"))}>{translate("جدول الغرف (Excel)")}</button></li>
          <li><button type="button" role="menuitem" onClick={() => void run(() => printRooms(context()))}>{translate("اطبع بطاقات الغرف")}</button></li>
          <li><button type="button" role="menuitem" onClick={() => void run(() => exportSheetDxf(context()))}>{translate("صدّر حصر هذه اللوحة DXF")}</button></li>
          {canUnderlay(context()) && (
            <li><button type="button" role="menuitem" onClick={() => void run(() => exportSheetDxf(context(), true))}>{translate("صدّر حصر هذه اللوحة DXF فوق الرسم الأصلي")}</button></li>
          )}
          <li><button type="button" role="menuitem" onClick={() => void run(() => exportAllSheetsDxf(context(), setBusy))}>{translate("صدّر كل اللوحات DXF في ZIP")}</button></li>
          <li><button type="button" role="menuitem" onClick={() => void run(() => importDxfFiles(context()))}>{translate("استورد حصراً من DXF أو ZIP…")}</button></li>
        </ul>
      )}
      {dialog && (
        <PdfDialog
          onCancel={() => setDialog(false)}
          onExport={(o, choice, keyAt, itemIds) => {
            setDialog(false);
            rememberPdfOptions(o);
            void run(() => exportSheetsPdf(context(), o, choice, setBusy, keyAt, itemIds));
          }}
          context={context}
          sheets={context().drawing.sheets.map((s) => ({ index: s.index, title: s.title }))}
          hasLogo={typeof context().logo === "string" && String(context().logo).startsWith("data:image/")}
        />
      )}
    </span>
  );
}

interface PdfDialogProps {
  sheets: { index: number; title: string }[];
  hasLogo: boolean;
  context: () => ExportContext;
  onCancel: () => void;
  onExport: (o: PdfOptions, choice: SheetChoice, keyAt: ReadonlyMap<number, { x: number; y: number }>, itemIds: readonly string[] | null) => void;
}

function PdfDialog({ sheets, hasLogo, context, onCancel, onExport }: PdfDialogProps) {
  const [o, setO] = useState<PdfOptions>(storedOptions);
  const [keyAt, setKeyAt] = useState<ReadonlyMap<number, { x: number; y: number }>>(new Map());
  const [preview, setPreview] = useState<{ sheet: ExportSheet; input: OverlayInput } | null>(null);
  const shownItems = useMemo(() => context().session.state.meas.filter((m) => m.hidden !== true), [context]);
  const [itemIds, setItemIds] = useState<string[] | null>(null);
  useEffect(() => {
    let live = true;
    previewOf(context(), o).then((p) => live && setPreview(p), () => live && setPreview(null));
    return () => { live = false; };
    // the items are read once; the options are applied below
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, []);
  const shown = useMemo(() => (preview ? {
    ...preview.input, opts: o, keyAt, items: itemIds ? preview.input.items.filter((it) => itemIds.includes(it.id)) : preview.input.items,
  } : null), [preview, o, keyAt, itemIds]);
  const [which, setWhich] = useState<"all" | "this" | "pick">("all");
  const [picked, setPicked] = useState<number[]>([]);

  const set = <K extends keyof PdfOptions>(k: K, v: PdfOptions[K]) => setO((x) => ({ ...x, [k]: v }));
  const check = (k: keyof PdfOptions, label: string) => (
    <label><input type="checkbox" checked={o[k] as boolean} onChange={(e) => set(k, e.target.checked as never)} /> {label}</label>
  );
  const number = (k: "margin" | "lineWeight" | "shadeOpacity", label: string, min: number, max: number, step: number) => (
    <label>
      {label}{" "}
      <input type="number" min={min} max={max} step={step} value={o[k]}
        onChange={(e) => { const v = Number(e.target.value); if (Number.isFinite(v)) set(k, Math.min(max, Math.max(min, v))); }} />
    </label>
  );
  const choose = (k: "quality" | "paper" | "files" | "key" | "tblGroup" | "orientation" | "textSize" | "tblText", label: string, options: [string, string][]) => (
    <label>
      {label}{" "}
      <select value={o[k]} onChange={(e) => set(k, e.target.value as never)}>
        {options.map(([v, l]) => <option key={v} value={v}>{l}</option>)}
      </select>
    </label>
  );
  return (
    <div className="tk-export-dialog" role="dialog" aria-modal="true" aria-label={translate("صدّر PDF")} data-testid="tk-pdf-dialog">
      <h3>{translate("صدّر PDF")}</h3>
      <button type="button" onClick={() => setO((x) => ({ ...x, ...CLIENT_PRESET }))}>{translate("للعميل: جودة عالية وشعار الشركة")}</button>
      <fieldset>
        <legend>{translate("اللوحات")}</legend>
        <label><input type="radio" checked={which === "all"} onChange={() => setWhich("all")} /> {translate("كل اللوحات التي عليها حصر")}</label>
        <label><input type="radio" checked={which === "this"} onChange={() => setWhich("this")} /> {translate("هذه اللوحة فقط")}</label>
        <label><input type="radio" checked={which === "pick"} onChange={() => setWhich("pick")} /> {translate("أختارها بنفسي")}</label>
        {which === "pick" && (
          <ul>
            {sheets.map((s) => (
              <li key={s.index}>
                <label>
                  <input type="checkbox" checked={picked.includes(s.index)} onChange={(e) => setPicked((p) => (e.target.checked ? [...p, s.index] : p.filter((x) => x !== s.index)))} />
                  {" "}{s.index}. <bdi>{s.title}</bdi>
                </label>
              </li>
            ))}
          </ul>
        )}
      </fieldset>
      <fieldset>
        <legend>{translate("البنود")}</legend>
        <label><input type="radio" checked={itemIds === null} onChange={() => setItemIds(null)} /> {translate("كل البنود الظاهرة")}</label>
        <label><input type="radio" checked={itemIds !== null} onChange={() => setItemIds(shownItems.map((m) => m.id))} /> {translate("أختار البنود بنفسي")}</label>
        {itemIds !== null && (
          <ul data-testid="tk-pdf-items">
            {shownItems.map((m) => (
              <li key={m.id}>
                <label>
                  <input type="checkbox" checked={itemIds.includes(m.id)} onChange={(e) => setItemIds((ids) => (e.target.checked ? [...(ids ?? []), m.id] : (ids ?? []).filter((x) => x !== m.id)))} />
                  {" "}<bdi>{typeof m.name === "string" && m.name ? m.name : m.id}</bdi>
                </label>
              </li>
            ))}
          </ul>
        )}
      </fieldset>
      {choose("quality", translate("الجودة"), [["draft", translate("مسودة")], ["normal", translate("عادية")], ["high", translate("عالية")], ["vector", translate("متجهة")]])}
      {choose("paper", translate("الورق"), [["orig", translate("مقاس اللوحة نفسه")], ...(["A0", "A1", "A2", "A3", "A4"] as const).map((p) => [p, p] as [string, string])])}
      {choose("files", translate("الملفات"), [["one", translate("ملف PDF واحد")], ["each", translate("ملف لكل لوحة في ZIP")]])}
      {choose("key", translate("مفتاح البنود على اللوحة"), [["auto", translate("في أفرغ زاوية")], ["side", translate("في هامش بجانب اللوحة (لا يغطي الرسم)")], ["off", translate("بلا مفتاح")]])}
      {choose("orientation", translate("الاتجاه"), [["auto", translate("تلقائي")], ["portrait", translate("طولي")], ["landscape", translate("عرضي")]])}
      {number("margin", translate("الهامش (مم)"), 0, 50, 1)}
      {number("lineWeight", translate("سماكة الخطوط"), 0.25, 5, 0.25)}
      {choose("textSize", translate("حجم الكتابة"), [["s", translate("صغير")], ["m", translate("متوسط")], ["l", translate("كبير")]])}
      {check("shade", translate("تظليل الأشكال بلون البند"))}
      {o.shade && number("shadeOpacity", translate("شفافية التظليل"), 0, 1, 0.05)}
      {check("codes", translate("اطبع رمز البند في مواضعه"))}
      {o.codes && (
        <label>
          {translate("لون الرموز")}{" "}
          <input type="color" value={o.codeColor || "#000000"} onChange={(e) => set("codeColor", e.target.value)} />
          <button type="button" onClick={() => set("codeColor", "")}>{translate("بلون البند")}</button>
        </label>
      )}
      {check("numbers", translate("أرقام المواضع (للعناصر بلا كود)"))}
      {check("quantities", translate("الكميات في مفتاح البنود"))}
      {check("header", translate("اسم المشروع واللوحة والتاريخ أسفل اللوحة"))}
      {check("pageNumbers", translate("أرقام الصفحات"))}
      {check("fadeBase", translate("فتّح الرسم لتبرز العلامات"))}
      {check("marksCsv", translate("ملف مواضع الرموز (CSV) بجانب الـPDF: الدور والصفحة والكود ورقم البند والموضع والزاوية"))}
      {check("table", translate("أضف صفحات جدول الكميات"))}
      {o.table && (
        <>
          {choose("tblGroup", translate("صفوف الجدول"), [["division", translate("بالقسم")], ["place", translate("بالمبنى والدور")], ["none", translate("بلا تجميع")]])}
          {choose("tblText", translate("حجم كتابة الجدول"), [["s", translate("صغير")], ["m", translate("متوسط")], ["l", translate("كبير")]])}
          <fieldset>
            <legend>{translate("أعمدة الجدول")}</legend>
            {TABLE_COLUMNS.map((c) => (
              <label key={c}>
                <input type="checkbox" checked={o.tblCols.includes(c)}
                  onChange={(e) => set("tblCols", e.target.checked ? TABLE_COLUMNS.filter((x) => x === c || o.tblCols.includes(x)) : o.tblCols.length > 1 ? o.tblCols.filter((x) => x !== c) : o.tblCols)} />
                {" "}{translate(COLUMN_TITLES[c])}
              </label>
            ))}
          </fieldset>
          {check("tblTotals", translate("مجاميع المجموعات"))}
          {check("logo", translate("شعار الشركة واسمها في رأس جدول الكميات"))}
          {o.logo && !hasLogo && <p role="note">{translate("لا شعار محفوظ للشركة بعد: يُضاف من الإعدادات.")}</p>}
        </>
      )}
      {preview && shown && (
        <Preview doc={context().drawing.doc} hidden={context().session.state.hidden} sheet={preview.sheet} input={shown}
          onKeyMoved={(page, at) => setKeyAt((m) => new Map(m).set(page, at))} />
      )}
      <div className="tk-export-actions">
        <button type="button" className="primary" data-testid="tk-pdf-go" disabled={(which === "pick" && picked.length === 0) || itemIds?.length === 0}
          onClick={() => onExport(o, which === "pick" ? picked : which, keyAt, itemIds)}>{translate("صدّر")}</button>
        <button type="button" onClick={onCancel}>{translate("إلغاء")}</button>
      </div>
    </div>
  );
}
