// The analyze screen's place in the program: the shell's "analyze" route. Imported once at start.
import { createElement, lazy, Suspense } from "react";
import { registerPage, type PageProps } from "../shell/pages";
import { AI_START_PAGE, ANALYSIS_PAGE } from "../shell/routes";
import { saveAnnotatedPdf } from "../takeoff/exports";
import { provideDrawingReview } from "./review/accept";

// Loaded on first use, as a chunk of its own, so that the program's start does not wait for it.
const AnalyzePage = lazy(() => import("./screen/AnalyzePage").then((m) => ({ default: m.AnalyzePage })));
registerPage(ANALYSIS_PAGE, (props: PageProps) => createElement(Suspense, { fallback: null }, createElement(AnalyzePage, props)));
const AiStartPage = lazy(() => import("./screen/AiStartPage").then((m) => ({ default: m.AiStartPage })));
registerPage(AI_START_PAGE, (props: PageProps) => createElement(Suspense, { fallback: null }, createElement(AiStartPage, props)));
// "راجعها على المخطط": the take-off exports build the marked drawing of an AI take-off.
provideDrawingReview(saveAnnotatedPdf);
