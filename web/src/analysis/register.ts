// The analyze screen's place in the program: the shell's "analyze" route. Imported once at start.
import { registerPage } from "../shell/pages";
import { ANALYSIS_PAGE } from "../shell/routes";
import { saveAnnotatedPdf } from "../takeoff/exports";
import { provideDrawingReview } from "./review/accept";
import { AnalyzePage } from "./screen/AnalyzePage";

registerPage(ANALYSIS_PAGE, AnalyzePage);
// "راجعها على المخطط": the take-off exports build the marked drawing of an AI take-off.
provideDrawingReview(saveAnnotatedPdf);
