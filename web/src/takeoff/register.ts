// The take-off page's place in the program: the shell's "takeoff" route. Imported once at start.
import "./takeoff.css";
import { createElement, lazy, Suspense } from "react";
import { registerPage, type PageProps } from "../shell/pages";
import "./aiinputs/register";

// The workspace (canvas, tools, items, exports and their PDF writer) is loaded on first use, as a chunk of
// its own, so that the program's start does not wait for it.
const TakeoffPage = lazy(() => import("./TakeoffPage").then((m) => ({ default: m.TakeoffPage })));
registerPage("takeoff", (props: PageProps) => createElement(Suspense, { fallback: null }, createElement(TakeoffPage, props)));
