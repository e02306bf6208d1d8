// The quantity-template designer's screen in the program, loaded on first use.
import { registerPage } from "../../shell/pages";
import { lazyPage } from "../../shell/lazyPage";

export const QTY_TEMPLATES_PAGE = "qty-templates";
registerPage(QTY_TEMPLATES_PAGE, lazyPage(() => import("./TemplatesPage").then((m) => m.TemplatesPage)));
