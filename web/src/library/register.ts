// The price library's place in the program: the "catalog" route, loaded on first use.
import { registerPage } from "../shell/pages";
import { lazyPage } from "../shell/lazyPage";

registerPage("catalog", lazyPage(() => import("./LibraryPage").then((m) => m.LibraryPage)));
