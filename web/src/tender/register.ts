// The tender's screens in the program. Imported once at start; each screen is loaded on first use.
import { registerPage } from "../shell/pages";
import { lazyPage } from "../shell/lazyPage";

const TenderImport = lazyPage(() => import("./TenderImport").then((m) => m.TenderImport));
export const TENDER_IMPORT_PAGE = "tender";
registerPage(TENDER_IMPORT_PAGE, TenderImport);
// The client's bill into the project's own bill: the same reading, its rows also made the project's lines.
export const BOQ_IMPORT_PAGE = "import";
registerPage(BOQ_IMPORT_PAGE, TenderImport);

// The project's files: bills, drawings and models added, and what opens next.
export const PROJECT_FILES_PAGE = "project-files";
registerPage(PROJECT_FILES_PAGE, lazyPage(() => import("./ProjectHub").then((m) => m.ProjectHub)));

export const TENDER_SPLIT_PAGE = "tender-split";
registerPage(TENDER_SPLIT_PAGE, lazyPage(() => import("./split/TenderSplit").then((m) => m.TenderSplit)));
