// The tender's import screen: the client's bill files are chosen and read as they are, row by row.
import { useEffect, useRef, useState } from "react";
import type { Numbering } from "../boq/assign";
import { translate } from "../i18n";
import { deleteProject, saveProject } from "../data/actions";
import { current } from "../data/store";
import { newId, nowIso } from "../data/model";
import type { Project } from "../pricing/model";
import { api, errorMessage } from "../shell/api";
import type { FileEntry } from "../shell/api/types";
import { ask, inform } from "../shell/dialogs";
import { takeHanded, type PageProps } from "../shell/pages";
import { missingQuestion, readNotice } from "./bill";
import { FOLDER_SHOWN, tenderFolderFiles } from "./folderFiles";
import { billLines, withoutGoneRows } from "./billLines";
import { parseStructure, type ColumnMap } from "./bill";
import { commitImport, prepareImport, withColumns, type ImportDeps, type Prepared } from "./importBills";
import { LinkedTender } from "./linked/LinkedTender";
import { ProjectFilesPanel } from "./ProjectFilesPanel";
import { folderLinkOf, useProjectFolder, type ProjectFolder } from "./projectFolders";

type ScreenDeps = ImportDeps & {
  pickFiles(): Promise<FileEntry[]>;
  /** A hook: the files of the project's linked folder, or null without a folder. */
  useFolder(projectId: string): FileEntry[] | null;
  /** A hook: the project's folder link, for the panel that links and rescans it; none hides the panel. */
  useLink?(projectId: string): ProjectFolder;
};

function useLinkedFiles(projectId: string): FileEntry[] | null {
  const folder = useProjectFolder(projectId);
  return folder.state.kind === "ready" ? folder.state.listing.files : null;
}

const realDeps = (): ScreenDeps => ({
  readBytes: (f) => api.readBytes(f), store: api.takeoffs, pickFiles: () => api.pickFiles(), useFolder: useLinkedFiles, useLink: useProjectFolder,
});

const NUMBERINGS: { value: Numbering; label: string }[] = [
  { value: "csi", label: "أقسام CSI MasterFormat" },
  { value: "pomi", label: "حروف POMI" },
  { value: "other", label: "ترقيم خاص" },
];

/** The bill's name without its extension, for a project made from it. */
const nameOf = (file: string) => file.replace(/\.[^.]+$/, "").replace(/_/g, " ").replace(/\s+/g, " ").trim();

/** The client's bill into the project's own bill: the item rows it does not hold yet, as lines. */
function addToBill(projectId: string, doc: Prepared["doc"], pictures: Prepared["pictures"]): number {
  const project = current().projects.find((p) => p.id === projectId) as Project | undefined;
  if (!project) return 0;
  // Rows read again with other columns replace the unpriced lines of the earlier reading.
  const kept = withoutGoneRows(doc, project.lines);
  const lines = billLines(doc, kept, newId, pictures);
  if (lines.length || kept.length !== project.lines.length) saveProject({ ...project, lines: [...kept, ...lines] } as never);
  return lines.length;
}

const ROLES: [keyof ColumnMap, string][] = [["name", "الوصف"], ["unit", "الوحدة"], ["qty", "الكمية"], ["code", "الرمز"]];
const letters = (n: number): string => (n < 0 ? "" : letters(Math.floor(n / 26) - 1) + String.fromCharCode(65 + (n % 26)));

export function TenderImport({ route, go, deps = realDeps() }: PageProps & { deps?: ScreenDeps }) {
  // The BOQ import fills the project's own bill too; opened without a project it makes one from the file.
  const toBill = route.page === "import";
  const [madeId, setMadeId] = useState("");
  const projectId = typeof route.projectId === "string" ? route.projectId : madeId;
  const [busy, setBusy] = useState<string | null>(null);
  const [prepared, setPrepared] = useState<Prepared | null>(null);
  const [numbering, setNumbering] = useState<Numbering | null>(null);
  const [notice, setNotice] = useState<string | null>(null);

  const linked = deps.useFolder(projectId);
  const link = deps.useLink?.(projectId);
  const folderFiles = linked ? tenderFolderFiles(linked).filter((f) => f.cls === "bill" || f.cls === "sheet" || f.entry.name.toLowerCase().endsWith(".pdf")) : [];
  const [chosen, setChosen] = useState<ReadonlySet<string>>(new Set());
  const toggle = (path: string) => setChosen((c) => {
    const next = new Set(c);
    if (next.has(path)) next.delete(path);
    else next.add(path);
    return next;
  });

  const reading = useRef<AbortController | null>(null);
  const read = async (files: FileEntry[]) => {
    if (!files.length) return;
    setNotice(null);
    const control = (reading.current = new AbortController());
    // A project made here for the bill is dropped again when nothing of the bill reaches it.
    let made: string | null = null;
    let pid = projectId;
    if (!pid && toBill) {
      made = pid = newId();
      saveProject({ id: pid, createdAt: nowIso(), name: nameOf(files[0].name) || translate("مشروع جديد"), city: String(current().settings.city ?? ""), status: "draft", builtUpArea: 0, overheadPct: null, contingencyPct: null, profitPct: null, lines: [] } as never);
    }
    try {
      const p = await prepareImport(deps, pid, files, (i, n, page) =>
        setBusy(page ? translate("يُقرأ الملف {i} من {n}: صفحة {p} من {t}", { i: i + 1, n, p: page[0], t: page[1] }) : translate("يُقرأ الملف {i} من {n}", { i: Math.min(i + 1, n), n })), control.signal, toBill);
      const question = missingQuestion(p.result);
      if (question && !(await ask(question))) return;
      if (made && !p.doc.rows.some((r) => r.kind === "item")) {
        await inform([...p.failed.map((f) => `${f.name}: ${f.message}`), translate("لم نجد بنوداً في الملف.")].join("\n"));
        return;
      }
      const saved = await commitImport(deps, pid, p.doc, numbering ?? undefined);
      const added = toBill ? addToBill(pid, saved, p.pictures) : 0;
      if (made) setMadeId(made);
      made = null;
      setPrepared({ ...p, doc: saved });
      setNotice(toBill ? `${readNotice(p.result)} ${translate("أُضيف {n} بنداً إلى جدول المشروع.", { n: added })}` : readNotice(p.result));
    } catch (e) {
      if (!control.signal.aborted) await inform(errorMessage(e));
      else setNotice(errorMessage(e));
    } finally {
      if (made) deleteProject(made);
      reading.current = null;
      setBusy(null);
    }
  };

  // A file chosen before the screen opened (a new project from a bill) is read at once, and once only:
  // the screen shown again by its project's tab or by back does not read it into the bill a second time.
  const handed = route.file && typeof route.file === "object" ? (route.file as FileEntry) : null;
  useEffect(() => {
    if (!handed || !takeHanded(handed)) return;
    void read([handed]);
  });

  // The columns of each sheet as guessed, which the user can change; the bill is then read again.
  const [overrides, setOverrides] = useState<Map<string, Map<string, ColumnMap>>>(new Map());
  const setColumn = async (file: string, sheet: string, role: keyof ColumnMap, col: number, cols: ColumnMap) => {
    if (!prepared) return;
    const next = new Map(overrides);
    const sheets = new Map(next.get(file) ?? []);
    sheets.set(sheet, { ...cols, ...(sheets.get(sheet) ?? {}), [role]: col });
    next.set(file, sheets);
    setOverrides(next);
    try {
      const p = withColumns(prepared, next);
      const saved = await commitImport(deps, projectId, p.doc, numbering ?? undefined);
      const added = toBill ? addToBill(projectId, saved, p.pictures) : 0;
      setPrepared({ ...p, doc: saved });
      setNotice(toBill ? `${readNotice(p.result)} ${translate("أُضيف {n} بنداً إلى جدول المشروع.", { n: added })}` : readNotice(p.result));
    } catch (e) {
      await inform(errorMessage(e));
    }
  };

  const pickNumbering = async (value: Numbering) => {
    setNumbering(value);
    if (!prepared) return;
    try {
      setPrepared({ ...prepared, doc: await commitImport(deps, projectId, prepared.doc, value) });
    } catch (e) {
      await inform(errorMessage(e));
    }
  };

  const detected = prepared?.detected;
  return (
    <section className="tender-import" data-testid="tender-import">
      <h1>{translate(toBill ? "استيراد جدول كميات" : "جدول كميات المناقصة")}</h1>
      <p>{translate("اختر جدول كميات المناقصة كما وصلك من العميل. يُقرأ كما هو بنداً بنداً، مع رقم الصف أو الصفحة، دون ذكاء اصطناعي ولا نقاط.")}</p>
      <p className="hint">{translate("Excel (xlsx أو xls) أو csv أو PDF نصي. ملف PDF الممسوح ضوئياً لا يُقرأ هنا.")}</p>
      <button type="button" onClick={() => void deps.pickFiles().then(read)} disabled={busy !== null || (projectId === "" && !toBill)}>{translate("اختر ملفات")}</button>
      {link && projectId !== "" && <ProjectFilesPanel folder={link} />}
      {folderFiles.length > 0 && (
        <div className="tender-folder">
          {folderFiles.length > FOLDER_SHOWN && <p>{translate("يظهر أول ٣٠٠ ملف من {n}. اختر الباقي بزر الاختيار.", { n: folderFiles.length })}</p>}
          <ul>
            {folderFiles.slice(0, FOLDER_SHOWN).map((f) => (
              <li key={f.entry.path}>
                <label>
                  <input type="checkbox" checked={chosen.has(f.entry.path)} onChange={() => toggle(f.entry.path)} />
                  {f.entry.rel ?? f.entry.name}
                </label>
              </li>
            ))}
          </ul>
          <button type="button" disabled={busy !== null || chosen.size === 0}
            onClick={() => void read(folderFiles.filter((f) => chosen.has(f.entry.path)).map((f) => f.entry))}>
            {translate("اقرأ المحدد ({n})", { n: chosen.size })}
          </button>
        </div>
      )}
      {linked && projectId !== "" && <LinkedTender projectId={projectId} folderId={folderLinkOf(link?.project)?.id ?? projectId} files={linked} deps={deps} go={go} />}
      {busy && <p role="status">{busy} {reading.current && <button type="button" onClick={() => reading.current?.abort()}>{translate("ألغِ القراءة")}</button>}</p>}
      {notice && <p role="status" data-testid="tender-notice">{notice}</p>}
      {prepared && (
        <>
          {[...prepared.result.warnings, ...prepared.failed.map((f) => `${f.name}: ${f.message}`)].map((w, i) => (
            <p className="warning" key={i}>{w}</p>
          ))}
          {detected === "csi" && <p>{translate("يبدو أن الجدول مرقّم بأقسام CSI MasterFormat. أكّد ليُعتمد رقم القسم في الفرز.")}</p>}
          {detected === "pomi" && <p>{translate("يبدو أن الجدول مرقّم بحروف POMI. الحرف تلميح فقط، والعنوان يقرّر.")}</p>}
          {numbering === null && <p>{translate("حتى تختار، يُعامل الترقيم كترقيم خاص.")}</p>}
          <div role="radiogroup">
            {NUMBERINGS.map((n) => (
              <label key={n.value}>
                <input type="radio" name="numbering" checked={numbering === n.value} onChange={() => void pickNumbering(n.value)} />
                {translate(n.label)}{detected === n.value ? ` ${translate("(المكتشف)")}` : ""}
              </label>
            ))}
          </div>
          <p>{translate("{n} بنداً في المناقصة", { n: prepared.doc.rows.filter((r) => r.kind === "item").length })}</p>
          <details className="tender-columns" data-testid="tender-columns">
            <summary>{translate("أعمدة الجدول")}</summary>
            {prepared.books.flatMap((b) => {
              const read = parseStructure(b, overrides.get(b.file) ?? new Map()).sheets.filter((x) => !x.skipped);
              return read.map((sh) => {
                const header = b.sheets.find((x) => x.name === sh.name)?.rows[sh.headerRow] ?? [];
                const width = Math.max(header.length, ...(b.sheets.find((x) => x.name === sh.name)?.rows.slice(0, 50).map((r) => r.length) ?? [0]));
                return (
                  <fieldset key={`${b.file}|${sh.name}`}>
                    <legend>{prepared.books.length > 1 ? `${b.file} · ${sh.name}` : sh.name}</legend>
                    {ROLES.map(([role, label]) => (
                      <label key={role}>{translate(label)}{" "}
                        <select value={sh.cols[role] ?? -1} onChange={(e) => void setColumn(b.file, sh.name, role, Number(e.target.value), sh.cols)}>
                          <option value={-1}>—</option>
                          {Array.from({ length: width }, (_, c) => <option key={c} value={c}>{`${letters(c)} ${String(header[c] ?? "").trim()}`.trim()}</option>)}
                        </select>
                      </label>
                    ))}
                  </fieldset>
                );
              });
            })}
          </details>
          {toBill && <button type="button" onClick={() => go({ page: "project", id: projectId, view: "qty" })}>{translate("افتح جدول المشروع")}</button>}
          <button type="button" onClick={() => go({ page: "tender-split", projectId })}>{translate("وزّعه على المقاولين")}</button>
        </>
      )}
    </section>
  );
}
