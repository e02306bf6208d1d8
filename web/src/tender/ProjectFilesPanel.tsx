// The project's linked folder on the tender's screens: what it holds by kind of file, and the way to
// link a folder, change the link or look at the folder again.
import { translate } from "../i18n";
import { errorMessage } from "../shell/api";
import { inform } from "../shell/dialogs";
import { tenderFolderFiles, type FolderClass } from "./folderFiles";
import type { ProjectFolder } from "./projectFolders";

const CLASSES: { cls: FolderClass; label: string }[] = [
  { cls: "bill", label: "جدول كميات" },
  { cls: "sheet", label: "جداول بيانات" },
  { cls: "spec", label: "مواصفات" },
  { cls: "image", label: "صور" },
  { cls: "other", label: "ملفات أخرى" },
];

export function ProjectFilesPanel({ folder }: { folder: ProjectFolder }) {
  const { state } = folder;
  const act = (what: () => Promise<unknown>) => () => void what().catch((e) => inform(errorMessage(e)));
  const link = act(() => folder.link());
  const rescan = act(() => folder.rescan());

  let body;
  if (state.kind === "none") {
    body = (
      <>
        <p>{translate("لم يُربط مجلد بهذا المشروع. اربطه لتُقرأ جداول الكميات منه وتُتابع نسخها.")}</p>
        <button type="button" onClick={link} disabled={!folder.project}>{translate("اربط مجلد المشروع")}</button>
      </>
    );
  } else if (state.kind === "loading") {
    body = <p role="status">{translate("يقرأ مجلد المشروع…")}</p>;
  } else if (state.kind === "error") {
    body = (
      <>
        <p className="warning" role="alert">{state.message}</p>
        <button type="button" onClick={link}>{translate("اربط مجلد المشروع")}</button>{" "}
        <button type="button" onClick={rescan}>{translate("اقرأ من جديد")}</button>
      </>
    );
  } else {
    const counts = new Map<FolderClass, number>();
    for (const f of tenderFolderFiles(state.listing.files)) counts.set(f.cls, (counts.get(f.cls) ?? 0) + 1);
    body = (
      <>
        <p>
          <strong title={state.listing.display}>{state.listing.name || state.listing.display}</strong>{" "}
          <button type="button" onClick={link}>{translate("تغيير")}</button>{" "}
          <button type="button" onClick={rescan}>{translate("اقرأ من جديد")}</button>
        </p>
        <ul data-testid="folder-counts">
          {CLASSES.filter((c) => counts.has(c.cls)).map((c) => (
            <li key={c.cls}>{translate(c.label)}: {counts.get(c.cls) ?? 0}</li>
          ))}
        </ul>
      </>
    );
  }
  return (
    <section className="project-files" data-testid="project-files" aria-label={translate("مجلد المشروع")}>
      <h2>{translate("مجلد المشروع")}</h2>
      {body}
    </section>
  );
}
