// The account page's place in the program. Imported once at start.
import { registerPage } from "../shell/pages";
import { AccountPage } from "./AccountPage";

registerPage("account", AccountPage);
