// The supplier and contractor screens in the program. Imported once at start.
import { registerPage } from "../shell/pages";
import "./suppliers.css";
import { PriceImportPage } from "./PriceImportPage";
import { RepliesPage } from "./offers/RepliesPage";
import { PRICE_IMPORT_PAGE, REPLIES_PAGE } from "./pages";

registerPage(PRICE_IMPORT_PAGE, PriceImportPage);
registerPage(REPLIES_PAGE, RepliesPage);
