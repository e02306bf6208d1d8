// The price list import screen: supplier and contractor price lists, filled quotation requests and
// priced bills read locally, every priced line checked and matched to the library, saved in one step.
import { useMemo, useState } from "react";
import { getLanguage, translate } from "../i18n";
import { useCompany } from "../data/store";
import { importPrices, saveParty, saveResource } from "../data/actions";
import { readSpreadsheetInWorker } from "../boq/readInWorker";
import { guessSheetColumns, inferColumns } from "../boq/columns";
import { errorMessage, api } from "../shell/api";
import type { FileEntry } from "../shell/api/types";
import { ask } from "../shell/dialogs";
import type { PageProps } from "../shell/pages";
import { divisionLabel } from "../pricing/external";
import type { Component, Item, Resource } from "../pricing/model";
import { newParty } from "../parties/parties";
import {
  HEADER_CHOICES, MSG_ACCEPTED, MSG_REPEATED, autoSetup, buildRows, defaultCovers, detectMode, dupKey, fileKind, latestPrice, needsParty,
  partyByName, planSave, pricedCount, projectRef, rfqReply, rowChecks, rowTarget, sortRows, type Check, type ImportMode,
  type ImportRow, type Setup, type Sheet, type SourceKind, type Target,
} from "./priceImport";
import { priceExtraction, type ExtractionAnswer, type ExtractionRequest } from "./hooks";
import { extractionBody, readExtraction } from "./extraction";
import { toBase64 } from "../project/projectFile";
import { prepareImage } from "../quote/image";

interface FileRead {
  name: string;
  sheets: Sheet[];
  error?: string;
  ai?: boolean;
  answer?: ExtractionAnswer;
}

const COVERS: Component[] = ["materials", "labor", "equipment", "subcontract"];
const COVER_TEXT: Record<Component, string> = { materials: "المواد", labor: "العمالة", equipment: "المعدات", subcontract: "مقاول باطن" };
const CHECK_TEXT: Record<Check["kind"], string> = {
  basis1000: "السعر للألف: سعر الوحدة = السعر ÷ 1000",
  basis100: "السعر للمئة: سعر الوحدة = السعر ÷ 100",
  bag: "الوحدة: كيس",
  truck: "الوحدة: نقلة",
  pack: "قد يكون السعر لعبوة لا لوحدة",
  jump: "السعر بعيد عن آخر سعر في المكتبة ({v})",
  lump: "سطر مقطوعية من ملف مقروء آلياً",
};

// PDF files go with their page count and content, pictures reduced first, both to the online service.
const defaultExtraction = async (req: ExtractionRequest): Promise<ExtractionAnswer> => {
  let encoded: { data?: string; pages?: number | null; image?: unknown };
  if (req.kind === "pdf") {
    const pages = await (async () => {
      try {
        const { openPdf } = await import("../plans/pdf/document");
        const doc = await openPdf(req.bytes.slice());
        try { return doc.numPages; } finally { void doc.destroy(); }
      } catch {
        return null;
      }
    })();
    encoded = { data: toBase64(req.bytes), pages };
  } else encoded = { image: await prepareImage(req.bytes, { max: 2000 }) };
  const answer = await api.extractPrices(extractionBody(req, encoded, getLanguage()) as never);
  return readExtraction(req.name, answer);
};

const today = () => new Date().toISOString().slice(0, 10);

export function PriceImportPage({ go }: PageProps) {
  const db = useCompany();
  const [files, setFiles] = useState<FileRead[]>([]);
  const [busy, setBusy] = useState<string | null>(null);
  const [mode, setMode] = useState<ImportMode>("list");
  const [source, setSource] = useState<SourceKind>("supplier");
  const [partyId, setPartyId] = useState("");
  const [covers, setCovers] = useState<Component>("materials");
  const [vat, setVat] = useState(false);
  const [date, setDate] = useState(today);
  const [setups, setSetups] = useState<(Setup | null)[]>([]);
  const [selected, setSelected] = useState<boolean[]>([]);
  const [choices, setChoices] = useState<Record<string, string>>({});
  const [edits, setEdits] = useState<Record<string, { price?: number; unit?: string }>>({});
  const [seen, setSeen] = useState<Record<string, boolean>>({});
  const [result, setResult] = useState<string | null>(null);
  const [allowLump, setAllowLump] = useState(false);
  const [newName, setNewName] = useState("");

  const parties = (db.parties ?? []).filter((p) => p.kind === "supplier" || p.kind === "contractor");
  const sheets = useMemo(() => files.flatMap((f) => f.sheets), [files]);
  const service = useMemo(() => files.flatMap((f) => f.sheets.map(() => f.ai === true)), [files]);
  const items = db.items as unknown as Item[];
  const resources = (db.resources ?? []) as unknown as Resource[];
  const rows = useMemo(() => {
    const built = buildRows(sheets, setups, mode, "عدد", items, { selected, service });
    // An applied check's unit also makes the line's repeat key.
    return sortRows(built.map((r) => {
      const e = edits[r.key];
      return e ? { ...r, ...e, dupKey: dupKey(r.name, e.unit ?? r.unit, r.spec) } : r;
    }));
  }, [sheets, setups, mode, items, selected, service, edits]);

  const targets = useMemo(() => new Map<string, Target>(rows.map((r) => [r.key, rowTarget(r, { choice: choices[r.key], allowLump, resources })])), [rows, choices, allowLump, resources]);
  const checks = (r: ImportRow): Check[] => {
    const t = targets.get(r.key);
    const last = t?.kind === "item" ? latestPrice(db.prices, t.id) : null;
    return r.price === null ? [] : rowChecks({ name: r.name, spec: r.spec, note: r.note, raw: r.raw, price: r.price, lump: r.lump, fromService: files.some((f) => f.ai) }, { lastPrice: last, allowLump });
  };

  const read = async (entries: FileEntry[]) => {
    if (!entries.length) return;
    setResult(null);
    const out: FileRead[] = [];
    for (const [i, e] of entries.entries()) {
      setBusy(translate("يُقرأ الملف {i} من {n}", { i: i + 1, n: entries.length }));
      const kind = fileKind(e.name);
      if (!kind) {
        out.push({ name: e.name, sheets: [], error: translate(MSG_ACCEPTED) });
        continue;
      }
      try {
        const bytes = await api.readBytes(e);
        if (kind === "sheet") {
          // Read off the page's thread: a large list never blocks the screen.
          const read = await readSpreadsheetInWorker(e.name, bytes);
          const several = entries.length > 1;
          out.push({ name: e.name, sheets: read.map((s) => ({ name: several && read.length > 1 ? `${e.name} - ${s.name}` : s.name, rows: s.rows, rowNums: s.rowNums })) });
        } else {
          const svc = priceExtraction() ?? defaultExtraction;
          const answer = await svc({ name: e.name, bytes, kind, city: String(db.settings.city ?? "") });
          out.push({ name: e.name, sheets: [answer.sheet], ai: true, answer });
        }
      } catch (err) {
        out.push({ name: e.name, sheets: [], error: errorMessage(err) });
      }
    }
    setBusy(null);
    setFiles(out);
    const all = out.flatMap((f) => f.sheets).filter((s) => s.rows.length > 1);
    if (all.length === 0) {
      setResult(out.find((f) => f.error)?.error ?? translate("لم نجد صفوفاً في الملفات المختارة."));
      setFiles([]);
      return;
    }
    const auto = out.flatMap((f) => f.sheets).map((s) => autoSetup(s));
    const reply = rfqReply(all);
    let m: ImportMode = "list";
    if (reply) {
      const p = partyByName(parties, reply.to);
      if (p) {
        setPartyId(p.id);
        setSource(p.kind === "contractor" ? "contractor" : "supplier");
        setCovers(defaultCovers(p.kind === "contractor" ? "contractor" : "supplier", "list"));
      }
    } else m = detectMode(all);
    setMode(m);
    // A single file read by the service brings its supplier, date and VAT flag.
    const read1 = out.length === 1 ? out[0].answer : undefined;
    if (read1) {
      const named = read1.supplierName ? partyByName(parties, read1.supplierName, ["supplier"]) : null;
      if (named) setPartyId(named.id);
      else if (read1.supplierName) setNewName(read1.supplierName.slice(0, 120));
      if (read1.date && /^\d{4}-\d{2}-\d{2}$/.test(read1.date)) setDate(read1.date);
      if (typeof read1.vat === "boolean") setVat(read1.vat);
      if (read1.covers) setCovers(read1.covers);
    }
    const sheetList = out.flatMap((f) => f.sheets);
    let sel = sheetList.map((s, i) => pricedCount(s, auto[i], m) > 0);
    if (!sel.some(Boolean)) {
      const first = sheetList.findIndex((s) => s.rows.length > 1);
      sel = sheetList.map((_, i) => i === first);
    }
    setSetups(auto);
    setSelected(sel);
    setChoices({});
    setEdits({});
    setSeen({});
  };

  const project = projectRef(sheets);
  const fileName = files.map((f) => f.name).join("، ");
  const unresolved = rows.filter((r) => targets.get(r.key)?.kind !== "skip" && !seen[r.key] && checks(r).some((c) => c.warn)).length;

  const save = async () => {
    if (needsParty(source) && !partyId) {
      setResult(translate("اختر المورد أو المقاول أولاً."));
      return;
    }
    if (unresolved > 0 && !(await ask(translate("{n} سطراً عليها ملاحظات لم تراجعها. احفظ رغم ذلك؟", { n: unresolved })))) return;
    const plan = planSave(rows, targets, resources, {
      mode, source, partyId: partyId || undefined, covers, vat, date, city: String(db.settings.city ?? ""), fileName, project,
      defaultDivision: "architectural", newId: () => crypto.randomUUID(), now: new Date(),
      sheetDates: files.flatMap((f) => f.sheets.map(() => f.answer?.date)),
      sheetVat: files.flatMap((f) => f.sheets.map(() => f.answer?.vat)),
    }, (s, v) => translate(s, v));
    importPrices(plan.items as never, plan.prices as never);
    for (const r of plan.resources) saveResource(r as never);
    setResult(translate("حُفظ {p} سعراً، و{i} بنداً جديداً، و{r} سعر مورد.", { p: plan.counts.prices, i: plan.counts.items, r: plan.counts.resourcePrices }));
  };

  const addSupplier = () => {
    const name = newName.trim();
    if (!name) return;
    const p = { ...newParty("supplier", String(db.settings.city ?? "")), name, notes: translate("أُضيف من عرض سعر: {f}", { f: fileName }) };
    saveParty(p as never);
    setPartyId(p.id);
    setNewName("");
  };

  const setSetup = (i: number, next: Setup) => setSetups((s) => s.map((x, k) => (k === i ? next : x)));
  const header = (s: Sheet) => s.rows.slice(0, HEADER_CHOICES);

  return (
    <section
      className="price-import" data-testid="price-import" data-dropzone
      onDragOver={(e) => e.preventDefault()}
      onDrop={(e) => {
        e.preventDefault();
        const dropped = e.dataTransfer?.files;
        if (dropped && dropped.length) void api.fromDrop(dropped).then(read, (err) => setResult(errorMessage(err)));
      }}
    >
      <h1>{translate("استيراد عروض الموردين")}</h1>
      <p className="hint">{translate(MSG_ACCEPTED)}</p>
      <button type="button" disabled={busy !== null} onClick={() => void api.pickFiles().then(read)}>{translate("اختر ملفات")}</button>
      {busy && <p role="status">{busy}</p>}
      {files.filter((f) => f.error).map((f) => (
        <p className="warning" key={f.name}>{`${f.name}: ${f.error}`}</p>
      ))}
      {sheets.length > 0 && (
        <>
          <fieldset>
            <label>
              <input type="radio" name="mode" checked={mode === "list"} onChange={() => setMode("list")} />
              {translate("قائمة أسعار")}
            </label>
            <label>
              <input type="radio" name="mode" checked={mode === "boq"} onChange={() => setMode("boq")} />
              {translate("جدول كميات مسعّر")}
            </label>
            <select value={source} onChange={(e) => { const s = e.currentTarget.value as SourceKind; setSource(s); setCovers(defaultCovers(s, mode)); }}>
              <option value="supplier">{translate("مورد")}</option>
              <option value="contractor">{translate("مقاول")}</option>
              <option value="other">{translate("مصدر آخر")}</option>
            </select>
            <select value={partyId} onChange={(e) => setPartyId(e.currentTarget.value)} aria-label={translate("الطرف")}>
              <option value="">{translate("— دون اسم —")}</option>
              {parties.map((p) => <option key={p.id} value={p.id}>{p.name}</option>)}
            </select>
            <input value={newName} onChange={(e) => setNewName(e.currentTarget.value)} placeholder={translate("اسم مورد جديد")} />
            <button type="button" onClick={addSupplier} disabled={!newName.trim()}>{translate("أضفه للموردين")}</button>
            <select value={covers} onChange={(e) => setCovers(e.currentTarget.value as Component)} aria-label={translate("يغطي السعر")}>
              {COVERS.map((c) => <option key={c} value={c}>{translate(COVER_TEXT[c])}</option>)}
            </select>
            <label>
              <input type="checkbox" checked={vat} onChange={(e) => setVat(e.currentTarget.checked)} />
              {translate("الأسعار شاملة الضريبة")}
            </label>
            <input type="date" value={date} onChange={(e) => setDate(e.currentTarget.value)} aria-label={translate("التاريخ")} />
            <label>
              <input type="checkbox" checked={allowLump} onChange={(e) => setAllowLump(e.currentTarget.checked)} />
              {translate("اقبل أسطر المقطوعية")}
            </label>
          </fieldset>
          {sheets.map((s, i) => {
            const setup = setups[i];
            if (!setup) return null;
            const width = Math.max(0, ...header(s).map((r) => r.length));
            return (
              <details key={`${s.name}-${i}`} open={selected[i]}>
                <summary>
                  <input type="checkbox" checked={selected[i] ?? false} onChange={(e) => { const on = e.currentTarget.checked; setSelected((x) => x.map((v, k) => (k === i ? on : v))); }} />
                  {s.name} ({translate("{n} سعراً", { n: pricedCount(s, setup, mode) })})
                </summary>
                <label>
                  {translate("صف العناوين")}
                  <select value={setup.headerRow} onChange={(e) => { const h = Number(e.currentTarget.value); setSetup(i, { headerRow: h, cols: h >= 0 ? guessSheetColumns(s.rows, h) : inferColumns(s.rows) }); }}>
                    <option value={-1}>{translate("بلا عناوين")}</option>
                    {header(s).map((_, k) => <option key={k} value={k}>{k + 1}</option>)}
                  </select>
                </label>
                {(["name", "price", "unit", "qty", "spec", "code"] as const).map((role) => (
                  <label key={role}>
                    {translate(ROLE_TEXT[role])}
                    <select value={setup.cols[role] ?? -1} onChange={(e) => { const v = Number(e.currentTarget.value); setSetup(i, { ...setup, cols: { ...setup.cols, [role]: v < 0 ? undefined : v } }); }}>
                      <option value={-1}>—</option>
                      {Array.from({ length: width }, (_, c) => <option key={c} value={c}>{String(s.rows[setup.headerRow]?.[c] ?? "") || c + 1}</option>)}
                    </select>
                  </label>
                ))}
                {(setup.cols.name === undefined || setup.cols.price === undefined) && <p className="warning">{translate("حدد عمود البند وعمود السعر.")}</p>}
              </details>
            );
          })}
          <p className="hint">{translate(MSG_REPEATED)}</p>
          <table className="price-import-rows">
            <thead>
              <tr>
                <th>{translate("البند")}</th><th>{translate("الوحدة")}</th><th>{translate("السعر")}</th><th>{translate("القسم")}</th><th>{translate("يُحفظ في")}</th><th>{translate("ملاحظات")}</th>
              </tr>
            </thead>
            <tbody>
              {rows.map((r) => {
                const t = targets.get(r.key)!;
                const value = choices[r.key] ?? (t.kind === "item" ? t.id : t.kind === "resource" ? `r:${t.id}` : t.kind === "skip" ? "skip" : t.kind === "newResource" ? "new-resource" : "new-item");
                const cs = checks(r);
                return (
                  <tr key={r.key} data-testid="price-row">
                    <td>{r.name}</td>
                    <td>{r.unit}</td>
                    <td>{r.price ?? "—"}</td>
                    <td>{r.division ? divisionLabel(r.division, translate) : "—"}</td>
                    <td>
                      <select value={value} onChange={(e) => { const v = e.currentTarget.value; setChoices((c) => ({ ...c, [r.key]: v })); }}>
                        <option value="skip">{translate("تجاهل")}</option>
                        <option value="new-item">{translate("بند جديد")}</option>
                        <option value="new-resource">{translate("مورد جديد في الموارد")}</option>
                        {r.candidates.map((c) => <option key={c.item.id} value={c.item.id}>{c.item.name}</option>)}
                        {resources.filter((x) => value === `r:${x.id}`).map((x) => <option key={x.id} value={`r:${x.id}`}>{x.name}</option>)}
                      </select>
                    </td>
                    <td>
                      {cs.map((c, k) => (
                        <span key={k} className={c.warn ? "warning" : "hint"}>
                          {translate(CHECK_TEXT[c.kind], { v: c.last ?? "" })}
                          {(c.price !== undefined || c.unit !== undefined) && (
                            <button type="button" onClick={() => setEdits((x) => ({ ...x, [r.key]: { ...x[r.key], ...(c.price !== undefined ? { price: c.price } : {}), ...(c.unit ? { unit: c.unit } : {}) } }))}>
                              {translate("طبّق")}
                            </button>
                          )}
                        </span>
                      ))}
                      {cs.some((c) => c.warn) && (
                        <label>
                          <input type="checkbox" checked={!!seen[r.key]} onChange={(e) => { const on = e.currentTarget.checked; setSeen((s) => ({ ...s, [r.key]: on })); }} />
                          {translate("راجعته")}
                        </label>
                      )}
                    </td>
                  </tr>
                );
              })}
            </tbody>
          </table>
          <button type="button" className="primary" onClick={() => void save()} disabled={rows.length === 0}>{translate("احفظ في مكتبة الأسعار")}</button>
        </>
      )}
      {result && (
        <p role="status" data-testid="price-import-result">
          {result} <button type="button" className="link" onClick={() => go({ page: "catalog" })}>{translate("افتح مكتبة الأسعار")}</button>
        </p>
      )}
    </section>
  );
}

const ROLE_TEXT: Record<"name" | "price" | "unit" | "qty" | "spec" | "code", string> = {
  name: "البند", price: "السعر", unit: "الوحدة", qty: "الكمية", spec: "المواصفات", code: "الرمز",
};
