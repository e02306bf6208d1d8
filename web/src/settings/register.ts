// The settings screen's place in the program. Imported once at start; the screen is loaded on first use.
import { registerPage } from "../shell/pages";
import { lazyPage } from "../shell/lazyPage";

registerPage("settings", lazyPage(() => import("./SettingsPage").then((m) => m.SettingsPage)));
