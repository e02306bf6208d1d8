// The take-off page's place in the program: the shell's "takeoff" route. Imported once at start.
import "./takeoff.css";
import { registerPage } from "../shell/pages";
import { TakeoffPage } from "./TakeoffPage";
import "./aiinputs/register";

registerPage("takeoff", TakeoffPage);
