// The tender's screens in the program. Imported once at start.
import { registerPage } from "../shell/pages";
import { TenderImport } from "./TenderImport";

export const TENDER_IMPORT_PAGE = "tender";
registerPage(TENDER_IMPORT_PAGE, TenderImport);
