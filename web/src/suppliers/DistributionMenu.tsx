// The project page's distribution menu: the split screen, a supplier quote request, contractors'
// replies and the offer comparison. The project page places it in its toolbar.
import { useState } from "react";
import { translate } from "../i18n";
import type { Project } from "../pricing/model";
import { api, errorMessage } from "../shell/api";
import type { FileEntry } from "../shell/api/types";
import { ask, inform } from "../shell/dialogs";
import type { Route } from "../shell/routes";
import { readBillFile } from "../tender/bill";
import { loadTender } from "../tender/store";
import { isReply } from "./rfq/reply";
import { PRICE_IMPORT_PAGE } from "./pages";

// The split screen's page: its last step holds the replies and their comparison.
const SPLIT_PAGE = "tender-split";
import { QuoteRequestDialog } from "./request/QuoteRequestDialog";
import "./suppliers.css";

export const MSG_AS_SUPPLIER = "لم نجد في الملفات ردوداً على طلبات التوزيع. تستوردها عروض موردين في مكتبة الأسعار؟";

export interface MenuDeps {
  pickFiles(): Promise<FileEntry[]>;
  readBytes(f: FileEntry): Promise<Uint8Array>;
  hasTenderRows(projectId: string): Promise<boolean>;
}

const realDeps: MenuDeps = {
  pickFiles: () => api.pickFiles(),
  readBytes: (f) => api.readBytes(f),
  hasTenderRows: async (id) => ((await loadTender(api.takeoffs, id))?.rows.length ?? 0) > 0,
};

/** Reads the chosen files and sorts replies from the rest. */
export async function sortReplies(files: readonly FileEntry[], deps: Pick<MenuDeps, "readBytes">): Promise<{ replies: FileEntry[]; others: string[] }> {
  const replies: FileEntry[] = [];
  const others: string[] = [];
  for (const f of files) {
    try {
      const wb = await readBillFile(await deps.readBytes(f), f.name);
      if (isReply({ sheets: wb.sheets })) replies.push(f);
      else others.push(f.name);
    } catch {
      others.push(f.name);
    }
  }
  return { replies, others };
}

export function DistributionMenu({ project, go, openSplit, deps = realDeps }: {
  project: Project;
  go: (r: Route) => void;
  /** Opens the tender split screen; given by the screen that owns it. */
  openSplit?: () => void;
  deps?: MenuDeps;
}) {
  const [reading, setReading] = useState(false);
  const [dialog, setDialog] = useState(false);

  const importReplies = async () => {
    const files = await deps.pickFiles();
    if (!files.length) return;
    setReading(true);
    try {
      const { replies, others } = await sortReplies(files, deps);
      if (replies.length) {
        if (others.length) await inform(translate("ليست ردوداً أو لم تُقرأ: {v}", { v: others.join("، ") }));
        go({ page: SPLIT_PAGE, projectId: project.id, step: 3, replies });
      } else if (await ask(translate(MSG_AS_SUPPLIER))) go({ page: PRICE_IMPORT_PAGE });
    } catch (e) {
      await inform(errorMessage(e));
    } finally {
      setReading(false);
    }
  };

  const compare = async () => {
    let rows = true;
    try {
      rows = await deps.hasTenderRows(project.id);
    } catch {
      rows = true;
    }
    if (rows) go({ page: SPLIT_PAGE, projectId: project.id, step: 3 });
    else if (await ask(translate(MSG_AS_SUPPLIER))) go({ page: PRICE_IMPORT_PAGE });
  };

  return (
    <div className="distribution-menu" data-testid="distribution-menu">
      <details>
        <summary aria-disabled={reading}>{reading ? translate("يقرأ الملفات…") : translate("التوزيع")}</summary>
        <menu>
          {openSplit && <li><button type="button" disabled={reading} onClick={openSplit}>{translate("وزّع على المقاولين")}</button></li>}
          <li><button type="button" disabled={reading || project.lines.length === 0} onClick={() => setDialog(true)}>{translate("طلب عروض أسعار من الموردين")}</button></li>
          <li>
            <button type="button" disabled={reading} title={translate("ردود التوزيع تذهب إلى مقارنة المقاولين، وعروض الموردين الأخرى إلى مكتبة الأسعار")} onClick={() => void importReplies()}>
              {translate("استورد ردود المقاولين…")}
            </button>
          </li>
          <li><button type="button" disabled={reading} onClick={() => void compare()}>{translate("قارن العروض")}</button></li>
        </menu>
      </details>
      {dialog && <QuoteRequestDialog project={project} go={go} onClose={() => setDialog(false)} />}
    </div>
  );
}
