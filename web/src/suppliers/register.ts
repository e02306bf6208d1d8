// The supplier and contractor screens in the program. Imported once at start.
import { registerPage } from "../shell/pages";
import "./suppliers.css";
import { PriceImportPage } from "./PriceImportPage";
import { PRICE_IMPORT_PAGE } from "./pages";

registerPage(PRICE_IMPORT_PAGE, PriceImportPage);
