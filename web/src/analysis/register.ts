// The analyze screen's place in the program: the shell's "analyze" route. Imported once at start.
import { registerPage } from "../shell/pages";
import { lazyPage } from "../shell/lazyPage";
import { AI_START_PAGE, ANALYSIS_PAGE } from "../shell/routes";
import { provideDrawingReview } from "./review/accept";
import { saveAnnotatedPdf } from "../takeoff/exports";

registerPage(ANALYSIS_PAGE, lazyPage(() => import("./screen/AnalyzePage").then((m) => m.AnalyzePage)));
registerPage(AI_START_PAGE, lazyPage(() => import("./screen/AiStartPage").then((m) => m.AiStartPage)));
// "راجعها على المخطط": the take-off exports build the marked drawing of an AI take-off.
provideDrawingReview(saveAnnotatedPdf);
