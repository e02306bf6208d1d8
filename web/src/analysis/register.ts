// The analyze screen's place in the program: the shell's "analyze" route. Imported once at start.
import { registerPage } from "../shell/pages";
import { lazyPage } from "../shell/lazyPage";
import { AI_START_PAGE, ANALYSIS_PAGE } from "../shell/routes";
import { provideDrawingReview } from "./review/accept";

registerPage(ANALYSIS_PAGE, lazyPage(() => import("./screen/AnalyzePage").then((m) => m.AnalyzePage)));
registerPage(AI_START_PAGE, lazyPage(() => import("./screen/AiStartPage").then((m) => m.AiStartPage)));
// "راجعها على المخطط": the take-off exports build the marked drawing of an AI take-off; their PDF writer is
// loaded when a review asks for it.
provideDrawingReview((pdf, items, title) => import("../takeoff/exports").then((m) => m.saveAnnotatedPdf(pdf, items, title)));
