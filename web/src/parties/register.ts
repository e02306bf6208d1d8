// The party lists' place in the program: the "parties" route, loaded on first use.
import { registerPage } from "../shell/pages";
import { lazyPage } from "../shell/lazyPage";

registerPage("parties", lazyPage(() => import("./PartiesPage").then((m) => m.PartiesPage)));
