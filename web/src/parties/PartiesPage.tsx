// The party lists: one page per kind with search, division filter, sortable table, the import
// zone and the party dialog with its relations.

import { useMemo, useState, type DragEvent } from "react";
import { translate } from "../i18n";
import { saveParty, deleteParty, useCompany, type Party, type PartyKind } from "../data";
import { DIVISIONS } from "../analysis/model/divisions";
import { api, errorMessage } from "../shell/api";
import type { PageProps } from "../shell/pages";
import { Field, Modal, SampleBadge, TwoStepDelete } from "../shell/widgets";
import { toBase64 } from "../project/projectFile";
import { prepareImage } from "../quote/image";
import { readSpreadsheet } from "../boq/spreadsheet";
import { PROJECT_STATES } from "../analysis/model/vocab";
import { componentLabel } from "../library/library";
import { formatMoney } from "../pricing/money";
import {
  clickSort, clientRelations, coveredDivisions, filterParties, isPartyKind, KIND_LABELS, newParty, partyCounts, sortParties,
  supplierRelations, tenderParticipation, tenderReplies, type PartySort,
} from "./parties";
import { applyImport, existingParty, fileKind, importParties, missingFields, type ImportFile, type ImportRow } from "./partyImport";

const DIVISION_IDS = new Set(DIVISIONS.map((d) => d.id));
const shortNames = (p: Party) => (p.divisions ?? []).map((id) => DIVISIONS.find((d) => d.id === id)?.short ?? "").filter(Boolean).map((s) => translate(s)).join(translate("، "));

const TITLES: Record<PartyKind, [string, string]> = {
  client: ["العملاء", "عملاء الشركة. يُربط العميل بمشاريعه ويظهر في عروض الأسعار."],
  supplier: ["الموردون", "موردو المواد. أسعارهم تُحفظ في مكتبة الأسعار."],
  contractor: ["مقاولو الباطن", "مقاولو الباطن والعمالة. أسعارهم تظهر بشارة «سعر مقاول»"],
};

export function PartiesPage({ route, go }: PageProps) {
  const kind: PartyKind = isPartyKind(route.kind) ? route.kind : "supplier";
  const db = useCompany();
  const [search, setSearch] = useState("");
  const [division, setDivision] = useState("");
  const [sort, setSort] = useState<PartySort | null>(null);
  const [editing, setEditing] = useState<Party | null>(() => (typeof route.id === "string" ? db.parties.find((p) => p.id === route.id && p.kind === kind) ?? null : null));
  const [review, setReview] = useState<ImportRow[] | null>(null);
  const [note, setNote] = useState<string[]>([]);
  const [progress, setProgress] = useState("");

  const counts = useMemo(() => partyCounts(db, kind), [db, kind]);
  const ofKind = db.parties.filter((p) => p.kind === kind);
  const list = sortParties(filterParties(db.parties, kind, { search, division }), sort, counts, shortNames);
  const [title, about] = TITLES[kind];
  const plural = translate(KIND_LABELS[kind].many);

  async function runImport(files: ImportFile[]) {
    setNote([]);
    if (!files.some((f) => fileKind(f.name))) {
      setNote([translate("لا يقبل الاستيراد إلا ملفات Excel وCSV والنصوص وPDF والصور.")]);
      return;
    }
    const out = await importParties(files, kind, DIVISION_IDS, {
      readSheets: (name, bytes) => readSpreadsheet({ name, bytes }),
      // The page count is sent when the reader can open the file; the service reads it either way.
      pdfPages: async (bytes) => {
        const { openPdf } = await import("../plans/pdf/document");
        const doc = await openPdf(bytes.slice());
        try { return doc.numPages; } finally { void doc.destroy(); }
      },
      prepareImage: (_name, bytes) => prepareImage(bytes, { max: 2000 }),
      extract: (body) => api.extractParties(body as never),
      toBase64,
      progress: (name, a, b) => setProgress(translate("{name} ({a} من {b})", { name, a, b })),
    });
    setProgress("");
    const errors = out.errors.map((e) => (e.notReadable ? translate("لا تعرف الخدمة قراءة الملف «{name}».", { name: e.file }) : `${e.file}: ${e.message}`));
    if (out.rows.length === 0) {
      setNote(errors.length ? errors : [translate(kind === "client" ? "لم يُوجد في الملف اسم عميل." : "لم يُوجد في الملف اسم مورد أو مقاول.")]);
      return;
    }
    setNote(errors);
    setReview(out.rows);
  }

  async function pick() {
    try {
      const picked = await api.pickFiles();
      await runImport(picked.map((f) => ({ name: f.name, bytes: () => api.readBytes(f) })));
    } catch (e) {
      setNote([errorMessage(e)]);
    }
  }

  function onDrop(e: DragEvent) {
    e.preventDefault();
    const files = [...e.dataTransfer.files].map((f) => ({ name: f.name, bytes: async () => new Uint8Array(await f.arrayBuffer()) }));
    void runImport(files);
  }

  const header = (column: PartySort["column"], label: string) => (
    <th><button type="button" className="link" onClick={() => setSort(clickSort(sort, column))}>{translate(label)}{sort?.column === column ? (sort.descending ? " ▼" : " ▲") : ""}</button></th>
  );

  return (
    <div className="page parties-page" data-kind={kind}>
      <header className="page-head">
        <h1>{translate(title)}</h1>
        <p className="muted">{translate(about)}</p>
        <button type="button" className="btn primary" onClick={() => setEditing(newParty(kind, db.settings.city ?? ""))}>{translate("إضافة")}</button>
      </header>
      <div className={"drop-zone" + (ofKind.length ? " compact" : "")} data-dropzone onDragOver={(e) => e.preventDefault()} onDrop={onDrop}>
        <span>{translate("اسحب هنا ملفات Excel أو PDF أو صوراً فيها أسماء وأرقام، أو")}</span>{" "}
        <button type="button" className="btn" onClick={() => void pick()}>{translate("اختر ملفات…")}</button>
        {progress && <div className="muted" role="status">{progress}</div>}
        {note.map((n, i) => <div key={i} className="warn" role="alert">{n}</div>)}
      </div>
      <div className="filters">
        <input type="search" value={search} placeholder={translate("بحث بالاسم أو المسؤول أو المدينة")} onChange={(e) => setSearch(e.target.value)} />
        {kind !== "client" && (
          <select value={division} onChange={(e) => setDivision(e.target.value)} aria-label={translate("القسم")}>
            <option value="">{translate("كل الأقسام")}</option>
            {coveredDivisions(db.parties, kind, DIVISIONS.map((d) => d.id)).map((id) => (
              <option key={id} value={id}>{translate(DIVISIONS.find((d) => d.id === id)!.label)}</option>
            ))}
          </select>
        )}
      </div>
      {ofKind.length === 0 ? (
        <p className="empty">{translate("لا يوجد {what} بعد. ليست خطوة لازمة للبدء: تضيفهم هنا متى احتجت (والعميل يُضاف أيضاً من نافذة المشروع مباشرة).", { what: plural })}</p>
      ) : list.length === 0 ? (
        <p className="empty">{translate("لا نتائج لهذا البحث.")} <button type="button" className="link" onClick={() => { setSearch(""); setDivision(""); }}>{translate("امسح التصفية")}</button></p>
      ) : (
        <table className="grid">
          <thead>
            <tr>
              {header("name", "الاسم")}{header("contactPerson", "المسؤول")}{header("phone", "الجوال")}{header("city", "المدينة")}
              {kind !== "client" && header("divisions", "الأقسام")}
              {header("count", kind === "client" ? "المشاريع" : "الأسعار")}
            </tr>
          </thead>
          <tbody>
            {list.map((p) => (
              <tr key={p.id} onClick={() => setEditing(p)}>
                <td>{p.name} <SampleBadge show={p.isSample === true} /></td>
                <td>{p.contactPerson}</td>
                <td dir="ltr">{p.phone}</td>
                <td>{p.city ? translate(p.city) : ""}</td>
                {kind !== "client" && <td>{shortNames(p)}</td>}
                <td>
                  {kind === "client" ? counts.get(p.id) ?? 0 : (
                    <button type="button" className="link" onClick={(e) => { e.stopPropagation(); go({ page: "catalog", party: p.id }); }}>{counts.get(p.id) ?? 0}</button>
                  )}
                </td>
              </tr>
            ))}
          </tbody>
        </table>
      )}
      {editing && <PartyDialog party={editing} go={go} onClose={() => setEditing(null)} />}
      {review && <ReviewDialog kind={kind} rows={review} onClose={() => setReview(null)} />}
    </div>
  );
}

function PartyDialog({ party, onClose, go }: { party: Party; onClose: () => void; go: PageProps["go"] }) {
  const db = useCompany();
  const [p, setP] = useState<Party>(party);
  const exists = db.parties.some((x) => x.id === party.id);
  const set = (k: keyof Party, v: unknown) => setP({ ...p, [k]: v });
  const text = (k: "name" | "contactPerson" | "phone" | "email" | "city" | "vatNo" | "crNo", label: string) => (
    <Field label={translate(label)}><input value={String(p[k] ?? "")} onChange={(e) => set(k, e.target.value)} /></Field>
  );
  const save = () => { saveParty({ ...p, name: p.name.trim() }); onClose(); };
  return (
    <Modal title={p.name || translate((KIND_LABELS[p.kind] ?? KIND_LABELS.supplier).one)} onClose={onClose} wide footer={
      <>
        <button type="button" className="btn primary" disabled={!p.name.trim()} onClick={save}>{translate("حفظ")}</button>
        {exists && <TwoStepDelete onConfirm={() => { deleteParty(p.id); onClose(); }} />}
      </>
    }>
      {text("name", "الاسم")}{text("contactPerson", "الشخص المسؤول")}{text("phone", "الجوال")}{text("email", "البريد الإلكتروني")}
      {text("city", "المدينة")}{text("vatNo", "الرقم الضريبي")}{text("crNo", "السجل التجاري")}
      {p.kind !== "client" && (
        <fieldset><legend>{translate("الأقسام")}</legend>
          {DIVISIONS.map((d) => (
            <label key={d.id} className="check">
              <input type="checkbox" checked={(p.divisions ?? []).includes(d.id)} onChange={(e) => set("divisions", e.target.checked ? [...(p.divisions ?? []), d.id] : (p.divisions ?? []).filter((x) => x !== d.id))} />
              {translate(d.label)}
            </label>
          ))}
        </fieldset>
      )}
      <Field label={translate("ملاحظات")}><textarea value={String(p.notes ?? "")} onChange={(e) => set("notes", e.target.value)} /></Field>
      {exists && (p.kind === "client" ? <ClientRelationsView id={p.id} go={go} /> : <SupplierRelationsView id={p.id} go={go} />)}
    </Modal>
  );
}

function ClientRelationsView({ id, go }: { id: string; go: PageProps["go"] }) {
  const db = useCompany();
  const r = clientRelations(db, id);
  return (
    <section className="relations">
      <h3>{translate("المشاريع ({n})", { n: r.projects.length })}</h3>
      {r.quoted > 0 && <p>{translate("عروض صادرة: {n} بمجموع {v}", { n: r.quoted, v: formatMoney(r.quotedSum) })}</p>}
      {r.winPct !== null && <p>{translate("الفوز: {w} / {d} ({p}٪)", { w: r.won, d: r.decided, p: r.winPct })}</p>}
      <ul>
        {r.projects.map((x) => (
          <li key={x.project.id}>
            <button type="button" className="link" onClick={() => go(x.quoteNo ? { page: "project", id: x.project.id, view: "quote" } : { page: "project", id: x.project.id })}>{x.project.name}</button>
            {" — "}{translate(statusLabel(x.project.status))}{" — "}
            {x.quoteNo ? `${x.quoteNo} ${x.quoteDate} ${formatMoney(x.total ?? 0)}` : translate("لم يُصدر عرض")}
          </li>
        ))}
      </ul>
    </section>
  );
}

function SupplierRelationsView({ id, go }: { id: string; go: PageProps["go"] }) {
  const db = useCompany();
  const r = supplierRelations(db, id);
  const items = new Map(db.items.map((i) => [i.id, i]));
  return (
    <section className="relations">
      <p>{translate("{n} سعراً، أحدثها {d}، منها {s} قديمة", { n: r.count, d: r.newest || "—", s: r.stale })}</p>
      {tenderParticipation(id, tenderReplies()).map((t) => (
        <p key={t.projectId}>
          {t.projectName}{": "}
          {t.replied > 0 ? translate("ردّ بأسعار {n} بنداً", { n: t.replied }) : translate("لم يردّ بعد")}
          {t.lowest > 0 && ` — ${translate("الأقل سعراً في {n} بنداً", { n: t.lowest })}`}
        </p>
      ))}
      <ul>
        {r.prices.map((p) => {
          const item = items.get(p.itemId);
          return (
            <li key={p.id}>
              <button type="button" className="link" onClick={() => go({ page: "catalog", search: item?.name ?? "" })}>{item?.name ?? "—"}</button>
              {" — "}{translate(componentLabel(p.covers, item?.division))}{" — "}{formatMoney(p.price)} / {item?.unit ?? ""}{" — "}{p.date}
            </li>
          );
        })}
      </ul>
    </section>
  );
}

function ReviewDialog({ kind, rows: initial, onClose }: { kind: PartyKind; rows: ImportRow[]; onClose: () => void }) {
  const db = useCompany();
  const [rows, setRows] = useState(initial);
  const edit = (i: number, patch: Partial<ImportRow>) => setRows(rows.map((r, j) => (j === i ? { ...r, ...patch } : r)));
  const chosen = rows.filter((r) => r.selected && r.name.trim());
  const merged = chosen.filter((r) => existingParty(r, db.parties)).length;
  const save = () => {
    const plan = applyImport(db.parties, rows);
    const had = new Map(db.parties.map((p) => [p.id, p]));
    for (const p of plan.parties) if (had.get(p.id) !== p) saveParty(p);
    onClose();
  };
  const title = kind === "client" ? "مراجعة العملاء ({n})" : "مراجعة الموردين والمقاولين ({n})";
  return (
    <Modal title={translate(title, { n: rows.length })} onClose={onClose} wide footer={
      <button type="button" className="btn primary" disabled={chosen.length === 0} onClick={save}>
        {translate("احفظ: {a} جديد و{m} مدموج", { a: chosen.length - merged, m: merged })}
      </button>
    }>
      <table className="grid">
        <tbody>
          {rows.map((r, i) => {
            const had = existingParty(r, db.parties);
            return (
              <tr key={r.key}>
                <td><input type="checkbox" checked={r.selected} onChange={(e) => edit(i, { selected: e.target.checked })} aria-label={translate("اختر")} /></td>
                {kind !== "client" && (
                  <td>
                    <select value={r.kind} onChange={(e) => edit(i, { kind: e.target.value as PartyKind, kindGuessed: false })}>
                      <option value="supplier">{translate("مورد")}</option>
                      <option value="contractor">{translate("مقاول")}</option>
                    </select>
                    {r.kindGuessed && <span className="muted">{translate("(تخمين)")}</span>}
                  </td>
                )}
                {(["name", "contactPerson", "phone", "email", "city", "vatNo"] as const).map((k) => (
                  <td key={k}><input className={k === "name" && !r.name.trim() ? "invalid" : ""} value={r[k]} onChange={(e) => edit(i, { [k]: e.target.value })} /></td>
                ))}
                {kind !== "client" && (
                  <td>{DIVISIONS.map((d) => (
                    <button key={d.id} type="button" className={"chip" + (r.divisions.includes(d.id) ? " on" : "")} aria-pressed={r.divisions.includes(d.id)}
                      onClick={() => edit(i, { divisions: r.divisions.includes(d.id) ? r.divisions.filter((x) => x !== d.id) : [...r.divisions, d.id] })}>{translate(d.short)}</button>
                  ))}</td>
                )}
                <td>
                  {had ? translate("موجود: {name}", { name: had.name }) : translate("جديد")}
                  {missingFields(r).length > 0 && <span className="muted"> {translate("ينقصه: {f}", { f: missingFields(r).map((f) => translate(MISSING[f])).join(translate("، ")) })}</span>}
                </td>
              </tr>
            );
          })}
        </tbody>
      </table>
    </Modal>
  );
}

// Statuses come from stored data: only known ones are looked up.
function statusLabel(status: unknown): string {
  const key = typeof status === "string" && Object.prototype.hasOwnProperty.call(PROJECT_STATES, status) ? status : "draft";
  return PROJECT_STATES[key]!;
}

const MISSING = { phone: "الجوال", city: "المدينة", divisions: "الأقسام", contactPerson: "المسؤول" } as const;
