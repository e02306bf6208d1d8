// The take-off page's place in the program: the shell's "takeoff" route. Imported once at start.
import "./takeoff.css";
import { registerPage } from "../shell/pages";
import { lazyPage } from "../shell/lazyPage";
import "./aiinputs/register";

// The workspace (canvas, tools, items, exports and their PDF writer) is loaded on first use.
registerPage("takeoff", lazyPage(() => import("./TakeoffPage").then((m) => m.TakeoffPage)));
