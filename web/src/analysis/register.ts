// The analyze screen's place in the program: the shell's "analyze" route. Imported once at start.
import { registerPage } from "../shell/pages";
import { ANALYSIS_PAGE } from "../shell/routes";
import { AnalyzePage } from "./screen/AnalyzePage";

registerPage(ANALYSIS_PAGE, AnalyzePage);
