// The tender's screens in the program. Imported once at start.
import { createElement, lazy, Suspense } from "react";
import type { PageProps } from "../shell/pages";
import { registerPage } from "../shell/pages";
import { ProjectHub } from "./ProjectHub";
import { TenderImport } from "./TenderImport";

export const TENDER_IMPORT_PAGE = "tender";
registerPage(TENDER_IMPORT_PAGE, TenderImport);
// The client's bill into the project's own bill: the same reading, its rows also made the project's lines.
export const BOQ_IMPORT_PAGE = "import";
registerPage(BOQ_IMPORT_PAGE, TenderImport);

// The project's files: bills, drawings and models added, and what opens next.
export const PROJECT_FILES_PAGE = "project-files";
registerPage(PROJECT_FILES_PAGE, ProjectHub);

export const TENDER_SPLIT_PAGE = "tender-split";
// The split screen is loaded on first use, as a chunk of its own.
const TenderSplit = lazy(() => import("./split/TenderSplit").then((m) => ({ default: m.TenderSplit })));
registerPage(TENDER_SPLIT_PAGE, (props: PageProps) => createElement(Suspense, { fallback: null }, createElement(TenderSplit, props)));
