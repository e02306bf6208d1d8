// The take-off page: the project's drawings, opening a picked or dropped drawing (revisions,
// earlier measurements, the restore gate, the kept copy) and then the workspace on it.
import { useEffect, useMemo, useRef, useState, type DragEvent } from "react";
import { addDrawing, current, removeDrawing, reviseDrawing, saveProject, setDrawingCopy, syncTakeoff, useCompany, type Drawing, type Project } from "../data";
import { projectReverts } from "../settings/reverts";
import { ItemList } from "./items/ItemList";
import { drawingSchedules, sectionOf } from "./items/feeds";
import type { RowContext } from "./items/rows";
import { linkProject, type Linked } from "./items/sync";
import { translate } from "../i18n";
import { openPdf, type PdfDoc } from "../plans/pdf";
import { pageSegments, type Segment } from "../plans/vectors";
import { symbolLengths } from "./items/symbolLength";
import { api } from "../shell/api";
import { ask, inform } from "../shell/dialogs";
import { SAVE_PROJECT_EVENT, type PageProps } from "../shell/pages";
import { ANALYSIS_PAGE } from "../shell/routes";
import { drawingsOf, dropChoice, earlierFor, folderSheets, kindOf, lastOpened, linesFrom, rememberLast, replacedBy, revisionOf, shownName, sizeMb, wantsCopy, type StoredDoc } from "./drawingRules";
import { takeoffKey } from "./keys";
import { companyMigrationDeps, legacyOffer, measCount, type LegacyOffer } from "./migration";
import { DWG_DROP_REFUSED, drawingPdf, openDrawing, readDrawing, thumbnail, type OpenedDrawing, type OpenFile } from "./opening";
import { revertGuard, TakeoffSession } from "./session";
import { Workspace } from "./Workspace";
import type { HandedCopy } from "./measure/copySheet";
import { DwgConverterHint } from "./DwgConverterHint";
import { BackupsMenu } from "./BackupsMenu";
import { ScheduleBar } from "./items/ScheduleBar";
import { applyRows, mergeSchedule, nothingNew, type KeptRow, type ReadRow } from "./items/schedule";
import { useProjectFolder } from "../tender/projectFolders";
import { DisciplineNotice, type DisciplineSwitch, switchToDrawing } from "./catalogue/DisciplineNotice";

const RECENT_DRAWINGS = "project";
const LARGE_AFTER_S = 30;
const EARLIER_LOOKUPS = 40;
const SHEETS_FIRST = 12;
const offered = new Set<string>();
// Drawings handed over by the route (a project started from a drawing), opened once each.
const handedOpened = new Set<string>();
// Requests to start on the drawing (from the bill's add menu), each acted on once.
const startsDone = new Set<string>();

function handedFile(v: unknown): { name: string; path: string } | null {
  if (!v || typeof v !== "object") return null;
  const { name, path } = v as { name?: unknown; path?: unknown };
  return typeof name === "string" && typeof path === "string" && path !== "" ? { name, path } : null;
}

const storage = (): Storage | null => (typeof localStorage !== "undefined" ? localStorage : null);
const messageOf = (err: unknown) =>
  err && typeof err === "object" && "message" in err && typeof (err as { message: unknown }).message === "string"
    ? (err as { message: string }).message : String(err);

interface Opened {
  drawing: OpenedDrawing;
  session: TakeoffSession;
  link: Linked;
  previous?: () => Promise<PdfDoc>;
  compare: boolean;
}

interface Busy {
  name: string;
  size: number;
  started: number;
  fraction: number | null;
}

export function TakeoffPage({ route, go }: PageProps) {
  const db = useCompany();
  const projectId = typeof route.projectId === "string" ? route.projectId : null;
  const project = db.projects.find((p) => p.id === projectId) ?? null;
  if (!project) {
    return (
      <section className="tk-page" data-testid="tk-page">
        <p>{translate("الحصر داخل مشروع: افتح مشروعاً أو ابدأ واحداً من مخطط.")}</p>
        <button type="button" onClick={() => go({ page: "projects" })}>{translate("المشاريع")}</button>
      </section>
    );
  }
  const start = typeof route.start === "string" ? route.start : null;
  // A line of the bill to show: "tk:" + the drawing key + ":" + the row id.
  const row = typeof route.row === "string" && route.row.startsWith("tk:") ? route.row : null;
  const desc = typeof route.rowDesc === "string" ? route.rowDesc : "";
  return <ProjectTakeoff key={project.id} project={project} handed={handedFile(route.file)} start={start} go={go} row={row} rowDesc={desc} />;
}

async function docText(key: string): Promise<string | null> {
  try {
    const t = await api.takeoffs.load(key);
    return typeof t === "string" ? t : null;
  } catch {
    return null;
  }
}

function savedAt(text: string | null): number {
  try {
    const v = JSON.parse(text ?? "null") as { saved_at?: unknown } | null;
    return typeof v?.saved_at === "number" ? v.saved_at : 0;
  } catch {
    return 0;
  }
}

// The pending hand-off goes first, then the session's final save.
function closeOpened(o: Opened | null): Promise<boolean> | undefined {
  if (!o) return undefined;
  o.link.close();
  return o.session.close();
}

const projectNow = (id: string): Project | null => current().projects.find((p) => p.id === id) ?? null;

// The project's openings schedule: door and window sizes by code, in cm.
function openingsOf(p: Project): KeptRow[] {
  return (Array.isArray(p.openings) ? p.openings : []).filter((r): r is KeptRow =>
    !!r && typeof r === "object" && typeof (r as KeptRow).code === "string" && typeof (r as KeptRow).w === "number" && typeof (r as KeptRow).h === "number");
}

function ProjectTakeoff({ project, handed, start, go, row, rowDesc }: { project: Project; handed: { name: string; path: string } | null; start: string | null; go: PageProps["go"]; row: string | null; rowDesc: string }) {
  const [opened, setOpened] = useState<Opened | null>(null);
  const [busy, setBusy] = useState<Busy | null>(null);
  const [now, setNow] = useState(Date.now());
  const [error, setError] = useState<string | null>(null);
  const [gate, setGate] = useState<{ offer: LegacyOffer | null; done: (copy: boolean) => void } | null>(null);
  const [gateError, setGateError] = useState<string | null>(null);
  const [allSheets, setAllSheets] = useState(false);
  const [discSwitch, setDiscSwitch] = useState<DisciplineSwitch | null>(null);
  const [found, setFound] = useState<{ key: string; rows: ReadRow[]; apply: (ticked: ReadRow[]) => void } | null>(null);
  const folder = useProjectFolder(project.id);
  const settings = useCompany().settings;
  const openedRef = useRef<Opened | null>(null);
  // Bumped when the rows learn something from the sheets, so that the item list shows it.
  const [, setRowsRead] = useState(0);
  openedRef.current = opened;

  useEffect(() => () => void closeOpened(openedRef.current), []);
  useEffect(() => {
    if (!handed || handedOpened.has(`${project.id}\n${handed.path}`)) return;
    handedOpened.add(`${project.id}\n${handed.path}`);
    void openFile(handed);
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [handed?.path]);
  useEffect(() => {
    if (!busy) return;
    const t = setInterval(() => setNow(Date.now()), 500);
    return () => clearInterval(t);
  }, [busy]);

  const pid = project.id;
  const drawings = drawingsOf(project).filter((d) => !d.replaced);
  const first = lastOpened(project, storage());

  // Opened at a bill line: its drawing opens (unless it is open) and the workspace shows the line's item.
  const [focus, setFocus] = useState<{ key: string; row: string; desc: string } | null>(null);
  const rowDone = useRef<string | null>(null);
  useEffect(() => {
    if (!row || rowDone.current === row) return;
    rowDone.current = row;
    const rest = row.slice(3);
    const key = rest.slice(0, rest.indexOf(":"));
    const rowId = rest.slice(key.length + 1);
    const d = drawings.find((x) => x.key === key);
    if (!d || !rowId) {
      setError(translate("مخطط هذا السطر ليس في المشروع."));
      return;
    }
    void (opened?.drawing.key === key ? Promise.resolve() : openListed(d)).then(() => setFocus({ key, row: rowId, desc: rowDesc }));
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [row]);

  // Copies handed from one drawing to another: pasted when that drawing's workspace opens.
  const [copied, setCopied] = useState<{ key: string; copy: HandedCopy } | null>(null);
  const copyToDrawing = (key: string, copy: HandedCopy) => {
    const d = drawings.find((x) => x.key === key);
    if (!d) return;
    setCopied({ key, copy });
    void openListed(d);
  };

  const focusRow = useMemo(() => (focus && opened && focus.key === opened.drawing.key ? { row: focus.row, desc: focus.desc, rows: opened.link.rows } : null), [focus, opened]);

  // Starting on the drawing opens the last drawing worked on, else asks for a file.
  useEffect(() => {
    if (!start || handed || startsDone.has(start)) return;
    startsDone.add(start);
    void (first ? openListed(first) : pick());
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [start]);

  async function previousOf(p: Project, key: string): Promise<(() => Promise<PdfDoc>) | undefined> {
    const d = drawingsOf(p).find((x) => x.key === key);
    const prev = d?.prev ? drawingsOf(p).find((x) => x.key === d.prev) : undefined;
    const path = prev?.copy || prev?.path;
    if (!prev || !path) return undefined;
    let doc: Promise<PdfDoc> | null = null;
    return () => (doc ??= (async () => {
      const file = { name: prev.copy ? prev.copy : prev.name, path };
      const bytes = await api.readBytes({ path, name: file.name });
      return openPdf(await drawingPdf(api, { name: kindOf(path) ? path : prev.name, path }, bytes));
    })());
  }

  /** The restore gate: asks once per project and drawing for the older document. */
  async function restoreGate(key: string, tk: string): Promise<void> {
    const id = `${pid}\n${key}`;
    if (offered.has(id)) return;
    offered.add(id);
    setGate({ offer: null, done: () => undefined });
    const offer = await legacyOffer(companyMigrationDeps(), pid, key).catch(() => null);
    if (!offer) {
      setGate(null);
      return;
    }
    await new Promise<void>((resolve) => {
      setGate({
        offer,
        done: (copy) => {
          const text = copy ? offer.json : JSON.stringify({ v: 1, meas: [], saved_at: Date.now() });
          api.takeoffs.save(tk, text).then(() => {
            setGate(null);
            setGateError(null);
            resolve();
          }, (err: unknown) => setGateError(messageOf(err)));
        },
      });
    });
  }

  async function openFile(file: OpenFile, focus?: { compare?: boolean; revises?: string }): Promise<void> {
    setError(null);
    const name = file.name;
    try {
      const read = await readDrawing(api, file);
      const tk = takeoffKey(pid, read.key);
      let p = projectNow(pid) ?? project;
      const ownText = await docText(tk);
      let relinkFrom: string | null = focus?.revises ?? null;
      let compare = Boolean(focus?.compare);
      if (!relinkFrom) {
        const counts = new Map<string, number>();
        for (const d of replacedBy(p, file.path, read.key)) counts.set(d.key, measCount(await docText(takeoffKey(pid, d.key))));
        const rev = revisionOf(p, file.path, read.key, (k) => counts.get(k) ?? 0);
        const marked = replacedBy(p, file.path, read.key).map((d) => d.key);
        if (marked.length) {
          saveProject({ ...p, drawings: drawingsOf(p).map((d) => (marked.includes(d.key) ? { ...d, replaced: true } : d)) });
          p = projectNow(pid) ?? p;
        }
        if (rev && (await ask(translate("هل هذه نسخة معدّلة من المخطط؟"), { ok: translate("نعم، نسخة معدّلة"), cancel: translate("لا، مخطط جديد") }))) {
          relinkFrom = rev.key;
          compare = Boolean(rev.copy);
        } else if (!rev && linesFrom(p, read.key).length === 0 && measCount(ownText) === 0) {
          const docs = new Map<string, StoredDoc>();
          const keys = new Set((p.lines ?? []).map((l) => (typeof l.srcKey === "string" && l.srcKey.startsWith("tk:") ? l.srcKey.slice(3).split(":")[0]! : "")).filter(Boolean));
          for (const k of [...keys].slice(0, EARLIER_LOOKUPS)) {
            const t = await docText(takeoffKey(pid, k));
            if (t !== null) docs.set(k, { n: measCount(t), savedAt: savedAt(t) });
          }
          const earlier = earlierFor(p, name, read.key, docs);
          if (earlier && (await ask(translate("قياسات سابقة لهذا المخطط: {n} قياساً و{l} بنداً في المشروع. أأنقلها إلى هذا الملف؟", { n: earlier.n, l: earlier.lines }), { title: translate("قياسات سابقة لهذا المخطط") }))) {
            relinkFrom = earlier.key;
          }
        }
      }
      if (relinkFrom && measCount(ownText) === 0) {
        const old = await docText(takeoffKey(pid, relinkFrom));
        if (old !== null) await api.takeoffs.save(tk, old);
      }
      const hasWork = relinkFrom !== null || measCount(ownText) > 0 || linesFrom(p, read.key).length > 0;
      const keepCopy = hasWork && wantsCopy(p, read.key, file.path, read.bytes.length);

      if (kindOf(name) !== "pdf") setBusy({ name, size: read.bytes.length, started: Date.now(), fraction: 0 });
      const drawing = await openDrawing(api, file, read, (f) => setBusy((b) => (b ? { ...b, fraction: f } : b)));
      setBusy(null);
      const known = drawingsOf(p).find((d) => d.key === read.key);
      const entry: Drawing = { key: read.key, path: file.path ?? "", name, addedAt: known?.addedAt ?? new Date().toISOString() };
      const thumb = known?.thumb ?? (await thumbnail(drawing.doc));
      if (thumb) entry.thumb = thumb;
      addDrawing(pid, entry);
      if (file.path) await api.recents.add({ path: file.path }, RECENT_DRAWINGS).catch(() => undefined);
      if (relinkFrom) reviseDrawing(pid, relinkFrom, read.key);
      if (keepCopy) {
        api.fromDrop([new File([read.bytes as BlobPart], name)]).then((kept) => {
          if (kept[0]) setDrawingCopy(pid, read.key, kept[0].path, read.bytes.length);
        }, () => undefined);
      }
      await restoreGate(read.key, tk);
      await closeOpened(openedRef.current);
      // Polled by the session's saves and the hand-off alike, so a discard stops both for good.
      const reverting = revertGuard(() => projectReverts.reverting(pid));
      const session = await TakeoffSession.open({
        key: tk, store: api.takeoffs, notify: (m) => setError(m), reverting,
        drawing: { pages: drawing.sheets.map((s) => s.index), layers: drawing.layers.map((l) => ({ id: l.id, visible: l.visible })), page: 1 },
      });
      rememberLast(storage(), pid, read.key);
      // A drawing new to the take-off opens on the elements of its own trade.
      if (session.state.meas.length === 0) setDiscSwitch(switchToDrawing(read.key, [name, ...drawing.sheets.map((s) => s.title)]));
      const previous = await previousOf(projectNow(pid) ?? p, read.key);
      let copyAsked = keepCopy;
      let cleanBeforeSync = false;
      // Steel, beam, slab and duct sections from the items' words now; the sheets' opening schedules once read.
      const rowContext: Partial<Omit<RowContext, "all">> = { section: sectionOf };
      // Counted symbols billed by length without a piece length take the length of their lines, read once per sheet.
      const sheetLines = new Map<number, readonly Segment[] | null>();
      rowContext.symbolLengths = (m, scaleOf) => symbolLengths(m, scaleOf, (pg) => {
        if (sheetLines.has(pg)) return sheetLines.get(pg)!;
        sheetLines.set(pg, null);
        pageSegments(drawing.doc, pg).then((segs) => sheetLines.set(pg, segs), () => sheetLines.set(pg, [])).finally(() => link.refresh());
        return null;
      });
      const link = linkProject(session, {
        projectId: pid, drawingKey: read.key, drawingName: name,
        sync: (...args) => {
          const now = projectNow(pid);
          cleanBeforeSync = now !== null && !projectReverts.changed(now);
          syncTakeoff(...args);
        },
        reverting,
        keepCopy: () => {
          const now = projectNow(pid);
          if (copyAsked || !now || !wantsCopy(now, read.key, file.path, read.bytes.length)) return;
          copyAsked = true;
          api.fromDrop([new File([read.bytes as BlobPart], name)]).then((kept) => {
            if (kept[0]) setDrawingCopy(pid, read.key, kept[0].path, read.bytes.length);
          }, () => undefined);
        },
        // Only a project without changes before the hand-off takes it into its revert copy: otherwise
        // discarding would keep the rows of the work it discards.
        firstSent: () => {
          const now = projectNow(pid);
          if (now && cleanBeforeSync) projectReverts.rebase(now);
        },
        lines: () => projectNow(pid)?.lines ?? [],
        rowContext,
      });
      setOpened({ drawing, session, link, previous, compare: compare && Boolean(previous) });
      // The project's openings schedule sizes this drawing's doors and windows; a schedule found on
      // its sheets is offered, and once applied joins it.
      const kept = openingsOf(projectNow(pid) ?? p);
      if (kept.length) rowContext.schedule = kept;
      drawingSchedules(drawing.doc, drawing.sheets.map((s) => s.index)).then((rows) => {
        if (!rows.length || nothingNew(openingsOf(projectNow(pid) ?? p), rows)) return;
        setFound({ key: read.key, rows, apply: (ticked) => {
          const r = applyRows(session.state.meas, ticked);
          session.change({ meas: r.meas }, "m");
          const now = projectNow(pid);
          const merged = mergeSchedule(now ? openingsOf(now) : [], ticked, name);
          if (now) saveProject({ ...now, openings: merged });
          rowContext.schedule = merged;
          link.refresh();
          setRowsRead((n) => n + 1);
          setFound(null);
          setError(r.notice || translate("مُلئت أبعاد {n} رمزاً من جدول اللوحة.", { n: r.matched.length }));
        } });
      }, () => undefined);
    } catch (err) {
      setBusy(null);
      setGate(null);
      setError(translate("تعذّر فتح «{f}»: {m}", { f: name, m: messageOf(err) }));
    }
  }

  async function pick(revises?: string) {
    try {
      const [file] = await api.pickFiles();
      if (!file) return;
      if (revises) {
        const read = await readDrawing(api, { name: file.name, path: file.path });
        if (read.key === revises) {
          await inform(translate("هذا الملف هو المخطط المفتوح نفسه، لا نسخة معدّلة منه."));
          return;
        }
        await openFile({ name: file.name, path: file.path, bytes: read.bytes }, { revises, compare: true });
        return;
      }
      await openFile({ name: file.name, path: file.path });
    } catch (err) {
      setError(messageOf(err));
    }
  }

  async function openListed(d: Drawing) {
    if (opened?.drawing.key === d.key) return;
    let file: OpenFile;
    try {
      if (!d.path) throw new Error("no path");
      const entry = await api.recents.open(d.path, RECENT_DRAWINGS);
      // Read here: a file moved or deleted since is picked again, not reported as a failure to open.
      file = { name: d.name, path: entry.path, bytes: (await readDrawing(api, { name: d.name, path: entry.path })).bytes };
    } catch {
      await inform(translate("تعذّرت قراءة ملف «{n}» من مكانه. اختره من جديد.", { n: shownName(d.name) }));
      const [picked] = await api.pickFiles().catch(() => []);
      if (!picked) return;
      try {
        const read = await readDrawing(api, { name: picked.name, path: picked.path });
        if (read.key !== d.key && !(await ask(translate("هذا الملف ليس المخطط «{n}» الذي حصرت عليه (أو عُدّل بعده)، فلن تظهر قياساتك السابقة عليه. افتحه مخططاً جديداً؟", { n: shownName(d.name) })))) return;
        await openFile({ name: picked.name, path: picked.path, bytes: read.bytes });
      } catch (err) {
        setError(translate("تعذّر فتح «{f}»: {m}", { f: picked.name, m: messageOf(err) }));
      }
      return;
    }
    await openFile(file);
  }

  async function remove(d: Drawing) {
    const n = linesFrom(project, d.key).length;
    const ok = await ask(translate("أزل «{n}» من المشروع", { n: shownName(d.name) }) + (n ? ` ${translate("({l} بنداً في المشروع من هذا المخطط)", { l: n })}` : ""), { danger: true });
    if (!ok) return;
    const wasOpen = opened?.drawing.key === d.key;
    // Its pending hand-off goes before the removal, never after it.
    if (wasOpen) await closeOpened(opened);
    removeDrawing(pid, d.key);
    if (wasOpen) {
      setOpened(null);
      const next = drawingsOf(projectNow(pid) ?? project).find((x) => !x.replaced);
      if (next) await openListed(next);
    }
  }

  async function onDrop(e: DragEvent<HTMLDivElement>) {
    e.preventDefault();
    const files = Array.from(e.dataTransfer?.files ?? []);
    const choice = dropChoice(files.map((f) => f.name));
    if (!choice) return;
    if ("refuse" in choice) {
      setError(translate(DWG_DROP_REFUSED));
      return;
    }
    try {
      const [kept] = await api.fromDrop([files[choice.open]!]);
      if (kept) await openFile({ name: files[choice.open]!.name, path: kept.path });
    } catch (err) {
      setError(messageOf(err));
    }
  }

  const elapsed = busy ? Math.floor((now - busy.started) / 1000) : 0;
  const openEntry = opened ? drawings.find((d) => d.key === opened.drawing.key) : undefined;
  return (
    <section className="tk-page" data-testid="tk-page">
      {busy && (
        <div className="tk-progress" role="status">
          <span>{translate("يحوّل «{f}» إلى لوحات… {s} ث", { f: shownName(busy.name), s: elapsed })}</span>
          <progress max={1} value={busy.fraction ?? undefined} />
          {elapsed >= LARGE_AFTER_S && <span>{translate("ملف كبير ({mb} م.ب): قد يأخذ دقيقة أو أكثر.", { mb: sizeMb(busy.size) })}</span>}
        </div>
      )}
      {gate && (
        <div className="tk-gate" role="status" data-testid="tk-gate">
          {!gate.offer ? <span>{translate("يقرأ الحصر المحفوظ…")}</span> : (
            <>
              <span>{translate("وُجد حصر سابق لهذا المخطط خارج المشروع ({n} بند).", { n: gate.offer.n })}</span>
              <button type="button" onClick={() => gate.done(true)}>{translate("انقله إلى هذا المشروع")}</button>
              <button type="button" onClick={() => gate.done(false)}>{translate("ابدأ فارغاً")}</button>
              {gateError && <span role="alert">{gateError}</span>}
            </>
          )}
        </div>
      )}
      {error && <div className="tk-error" role="alert" data-testid="tk-error">{error}</div>}
      {discSwitch && opened?.drawing.key === discSwitch.key && <DisciplineNotice change={discSwitch} onDone={() => setDiscSwitch(null)} />}
      {found && opened?.drawing.key === found.key && <ScheduleBar key={`schedule:${found.key}`} rows={found.rows} onApply={found.apply} onDismiss={() => setFound(null)} />}
      {opened ? (
        <Workspace
          key={opened.drawing.key}
          drawing={opened.drawing}
          session={opened.session}
          shownName={shownName(opened.drawing.name)}
          previous={opened.previous}
          startCompare={opened.compare}
          onRevision={() => void pick(opened.drawing.key)}
          sidePanel={(notify, show) => <ItemList session={opened.session} rows={opened.link.rows} projectId={pid} drawingKey={opened.drawing.key} notify={notify} show={show} store={api.takeoffs} />}
          onClose={() => { void closeOpened(opened); setOpened(null); }}
          pageTools={(notify) => (
            <>
              {drawings.length > 1 && (
                <label>
                  {translate("المخطط")}{" "}
                  <select
                    value={opened.drawing.key}
                    onChange={(e) => { const d = drawings.find((x) => x.key === e.target.value); if (d) void openListed(d); }}
                  >
                    {drawings.map((d) => <option key={d.key} value={d.key}>{shownName(d.name)}</option>)}
                  </select>
                </label>
              )}
              <BackupsMenu session={opened.session} notify={notify} />
              {openEntry && <button type="button" onClick={() => void remove(openEntry)}>{translate("أزل هذا المخطط من المشروع")}</button>}
            </>
          )}
          exportInfo={{ project: project.name, company: settings.companyName, logo: settings.logo }}
          focusRow={focusRow}
          otherDrawings={drawings.filter((d) => d.key !== opened.drawing.key).map((d) => ({ key: d.key, name: shownName(d.name) }))}
          onCopyToDrawing={copyToDrawing}
          incoming={copied && copied.key === opened.drawing.key ? copied.copy : null}
          saveProject={() => window.dispatchEvent(new Event(SAVE_PROJECT_EVENT))}
        />
      ) : (
        <div className="tk-start">
          <h2>{translate("الحصر")}</h2>
          <p>{translate("تحصر لمشروع:")} <strong>{project.name}</strong></p>
          {first && (
            <p>
              <button type="button" className="primary" data-testid="tk-last" onClick={() => void openListed(first)}>{shownName(first.name)}</button>
              {" "}<button type="button" onClick={() => void remove(first)}>{translate("أزل")}</button>
            </p>
          )}
          <ul className="tk-drawings" data-testid="tk-drawings">
            {drawings.filter((d) => d !== first).map((d) => (
              <li key={d.key}>
                <button type="button" onClick={() => void openListed(d)}>
                  {d.thumb && <img src={d.thumb} alt="" width={110} />}
                  <span>{shownName(d.name)}</span>
                </button>
                <button type="button" onClick={() => void remove(d)}>{translate("أزل")}</button>
              </li>
            ))}
          </ul>
          {folder.state.kind === "ready" && (() => {
            const sheets = folderSheets(project, folder.state.listing.files);
            if (!sheets.length) return null;
            return (
              <div className="tk-folder" data-testid="tk-folder">
                <h3>{translate("لوحات مجلد المشروع")}</h3>
                <ul>
                  {(allSheets ? sheets : sheets.slice(0, SHEETS_FIRST)).map((f) => (
                    <li key={f.path}>
                      <button type="button" onClick={() => void (f.drawing ? openListed(f.drawing) : openFile({ name: f.name, path: f.path }))}>
                        <bdi>{shownName(f.name)}</bdi>
                      </button>
                      {f.drawing && <span className="tk-done">{translate("محصورة")}</span>}
                    </li>
                  ))}
                </ul>
                {sheets.some((f) => kindOf(f.name) === "pdf") && (
                  <button type="button" onClick={() => go({ page: ANALYSIS_PAGE, projectId: pid, files: sheets.filter((f) => kindOf(f.name) === "pdf").map((f) => ({ name: f.name, path: f.path })) })}>
                    {translate("أرسل كل اللوحات للتحليل")}
                  </button>
                )}
                {sheets.length > SHEETS_FIRST && (
                  <button type="button" onClick={() => setAllSheets(!allSheets)}>
                    {allSheets ? translate("أقل") : translate("اعرض الكل ({n})", { n: sheets.length })}
                  </button>
                )}
              </div>
            );
          })()}
          <div className="tk-drop" data-dropzone onDragOver={(e) => e.preventDefault()} onDrop={(e) => void onDrop(e)}>
            <button type="button" className="primary" data-testid="tk-pick" onClick={() => void pick()}>{translate("افتح مخططاً…")}</button>
            <span>{translate("أو اسحبه هنا")}</span>
            <p className="hint">{translate("ملفات PDF المصدّرة من برامج الرسم (لا الممسوحة ضوئياً)، أو DWG وDXF مباشرة بمقياسها الحقيقي.")}</p>
            <DwgConverterHint />
          </div>
        </div>
      )}
    </section>
  );
}
