// The account page's place in the program. Imported once at start; the page is loaded on first use.
import { registerPage } from "../shell/pages";
import { lazyPage } from "../shell/lazyPage";

registerPage("account", lazyPage(() => import("./AccountPage").then((m) => m.AccountPage)));
