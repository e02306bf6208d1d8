// The settings screen's place in the program. Imported once at start.
import { registerPage } from "../shell/pages";
import { SettingsPage } from "./SettingsPage";

registerPage("settings", SettingsPage);
