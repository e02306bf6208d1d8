// The supplier and contractor screens in the program. Imported once at start; each is loaded on first use.
import { registerPage } from "../shell/pages";
import { lazyPage } from "../shell/lazyPage";
import "./suppliers.css";
import { PRICE_IMPORT_PAGE } from "./pages";

registerPage(PRICE_IMPORT_PAGE, lazyPage(() => import("./PriceImportPage").then((m) => m.PriceImportPage)));
