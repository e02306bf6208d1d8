// The projects list: search, status filter, sortable table or cards, selection with bulk status and
// delete, and the undo bar after a delete.
import { useMemo, useState } from "react";
import { deleteProject, revertProject, saveProject } from "../data/actions/lines";
import type { CompanyDb, Project } from "../data/model";
import { textKey, translate } from "../i18n";
import { ask } from "../shell/dialogs";
import { clickSort, clientName, createdMs, listProjects, readSort, type Sort, type SortKey } from "./projectList";
import { readJson, recentOpened, VIEW_KEY, writeJson } from "./prefs";
import { stageLabel, STATUS_LABELS, STATUSES, statusOf, type Status } from "./status";

const COLUMNS: Array<[SortKey, string]> = [
  ["name", textKey("الاسم")], ["client", textKey("العميل")], ["city", textKey("المدينة")], ["status", textKey("الحالة")],
  ["stage", textKey("المرحلة")], ["lines", textKey("البنود")], ["created", textKey("تاريخ الإنشاء")], ["opened", textKey("آخر فتح")],
];

export function ProjectsList({ db, projects, sortKey, onOpen, onEdit, onFollow, home, hidden, onShowAll }: {
  db: CompanyDb;
  projects: readonly Project[];
  sortKey: string;
  onOpen: (id: string) => void;
  onEdit?: (p: Project) => void;
  onFollow?: (id: string) => void;
  home?: boolean;
  // How many projects the work space filter hides.
  hidden?: number;
  onShowAll?: () => void;
}) {
  const [text, setText] = useState("");
  const [status, setStatus] = useState<string>("");
  const [sort, setSortState] = useState<Sort>(() => readSort(readJson(sortKey)));
  const [cards, setCards] = useState(() => home === true && readJson(VIEW_KEY) === "cards");
  const [picked, setPicked] = useState<ReadonlySet<string>>(new Set());
  const [removed, setRemoved] = useState<Project[] | null>(null);
  const recent = useMemo(() => recentOpened(), [projects]);
  const shown = useMemo(
    () => listProjects(db, projects, { text, status: status || null, sort }, recent),
    [db, projects, text, status, sort, recent],
  );
  const openedAt = new Map(recent.map((r) => [r.id, r.at]));
  const setSort = (k: SortKey) => {
    const next = clickSort(sort, k);
    setSortState(next);
    writeJson(sortKey, next);
  };
  const toggle = (id: string) => {
    const next = new Set(picked);
    if (next.has(id)) next.delete(id);
    else next.add(id);
    setPicked(next);
  };
  const chosen = projects.filter((p) => picked.has(p.id));
  const setAll = (s: Status) => {
    for (const p of chosen) saveProject({ ...p, status: s });
  };
  const remove = async () => {
    const message = chosen.length === 1
      ? translate("حذف المشروع «{n}»؟", { n: chosen[0]!.name })
      : translate("حذف {n} مشاريع؟", { n: chosen.length });
    if (!(await ask(message, { danger: true, ok: translate("احذف") }))) return;
    for (const p of chosen) deleteProject(p.id);
    setRemoved(chosen);
    setPicked(new Set());
  };
  const undo = () => {
    // Put back exactly as they were, stages and all.
    for (const p of removed ?? []) revertProject(p);
    setRemoved(null);
  };
  const date = (ms: number) => (ms ? new Date(ms).toLocaleDateString("en-GB") : "");

  return (
    <section className="projects-list">
      <div className="list-tools">
        <input type="search" className="input" value={text} onChange={(e) => setText(e.target.value)}
          placeholder={translate("ابحث بالاسم أو العميل أو المدينة")} aria-label={translate("بحث في المشاريع")} />
        <select className="input" value={status} onChange={(e) => setStatus(e.target.value)} aria-label={translate("الحالة")}>
          <option value="">{translate("كل الحالات")}</option>
          {STATUSES.map((s) => <option key={s} value={s}>{translate(STATUS_LABELS[s])}</option>)}
        </select>
        {home && (
          <button type="button" className="btn" onClick={() => { setCards(!cards); writeJson(VIEW_KEY, cards ? "list" : "cards"); }}>
            {cards ? translate("عرض كجدول") : translate("عرض كبطاقات")}
          </button>
        )}
        {hidden !== undefined && hidden > 0 && onShowAll && (
          <button type="button" className="btn link" onClick={onShowAll}>{translate("أظهر كل المشاريع ({n} مخفية)", { n: hidden })}</button>
        )}
      </div>
      {chosen.length > 0 && (
        <div className="bulk-bar" role="toolbar" aria-label={translate("المشاريع المختارة")}>
          <span>{translate("مختار: {n}", { n: chosen.length })}</span>
          <select className="input" value="" aria-label={translate("غيّر الحالة")}
            onChange={(e) => { if (e.target.value) setAll(e.target.value as Status); }}>
            <option value="">{translate("غيّر الحالة…")}</option>
            {STATUSES.map((s) => <option key={s} value={s}>{translate(STATUS_LABELS[s])}</option>)}
          </select>
          <button type="button" className="btn danger" onClick={() => void remove()}>{translate("احذف")}</button>
          <button type="button" className="btn" onClick={() => setPicked(new Set())}>{translate("ألغِ الاختيار")}</button>
        </div>
      )}
      {removed && (
        <div className="undo-bar" role="status">
          <span>{translate("حُذف {n} من المشاريع.", { n: removed.length })}</span>
          <button type="button" className="btn" onClick={undo}>{translate("تراجع")}</button>
          <button type="button" className="modal-x" aria-label={translate("إغلاق")} onClick={() => setRemoved(null)}>✕</button>
        </div>
      )}
      {shown.length === 0 ? (
        <p className="muted">{projects.length ? translate("لا مشاريع تطابق البحث.") : translate("لا مشاريع بعد.")}</p>
      ) : cards ? (
        <div className="project-cards">
          {shown.map((p) => {
            const thumb = p.drawings?.[0]?.thumb;
            const opened = openedAt.get(p.id);
            return (
              <article key={p.id} className={"project-card" + (picked.has(p.id) ? " picked" : "")}>
                <input type="checkbox" checked={picked.has(p.id)} onChange={() => toggle(p.id)} aria-label={translate("اختر «{n}»", { n: p.name })} />
                <button type="button" className="card-open" onClick={() => onOpen(p.id)}>
                  {thumb ? <img src={thumb} alt="" className="thumb" /> : <span className="thumb icon" aria-hidden="true">▦</span>}
                  <strong>{p.name || translate("مشروع بلا اسم")}</strong>
                  <span className="muted">{[clientName(db, p), p.city].filter(Boolean).join(" · ")}</span>
                  <span className={"badge status-" + statusOf(p)}>{translate(STATUS_LABELS[statusOf(p)])}</span>
                  <span className="muted">{translate(stageLabel(p))}</span>
                  <span className="muted">{opened ? translate("فُتح {d}", { d: date(opened) }) : translate("أُنشئ {d}", { d: date(createdMs(p)) })}</span>
                  <span className="muted">{translate("البنود: {n}", { n: p.lines.length })}</span>
                </button>
              </article>
            );
          })}
        </div>
      ) : (
        <table className="table projects-table">
          <thead>
            <tr>
              <th aria-label={translate("اختيار")} />
              {COLUMNS.map(([k, label]) => (
                <th key={k} aria-sort={sort.k === k ? (sort.asc ? "ascending" : "descending") : undefined}>
                  <button type="button" className="sort" onClick={() => setSort(k)}>
                    {translate(label)}{sort.k === k ? (sort.asc ? " ▲" : " ▼") : ""}
                  </button>
                </th>
              ))}
              {(onEdit || onFollow) && <th aria-label={translate("إجراءات")} />}
            </tr>
          </thead>
          <tbody>
            {shown.map((p) => (
              <tr key={p.id} className={picked.has(p.id) ? "picked" : undefined}>
                <td><input type="checkbox" checked={picked.has(p.id)} onChange={() => toggle(p.id)} aria-label={translate("اختر «{n}»", { n: p.name })} /></td>
                <td>
                  <button type="button" className="btn link project-open" onClick={() => onOpen(p.id)}>{p.name || translate("مشروع بلا اسم")}</button>
                  {p.isSample === true && <span className="badge sample">{translate("بيانات تجريبية")}</span>}
                </td>
                <td>{clientName(db, p)}</td>
                <td>{p.city ?? ""}</td>
                <td><span className={"badge status-" + statusOf(p)}>{translate(STATUS_LABELS[statusOf(p)])}</span></td>
                <td>{translate(stageLabel(p))}</td>
                <td className="num">{p.lines.length}</td>
                <td className="num">{date(createdMs(p))}</td>
                <td className="num">{date(openedAt.get(p.id) ?? 0)}</td>
                {(onEdit || onFollow) && (
                  <td className="row-actions">
                    {onEdit && <button type="button" className="btn" onClick={() => onEdit(p)} aria-label={translate("بيانات «{n}»", { n: p.name })}>{translate("تعديل")}</button>}
                    {onFollow && <button type="button" className="btn" onClick={() => onFollow(p.id)} aria-label={translate("متابعة عرض «{n}»", { n: p.name })}>{translate("متابعة")}</button>}
                  </td>
                )}
              </tr>
            ))}
          </tbody>
        </table>
      )}
    </section>
  );
}
