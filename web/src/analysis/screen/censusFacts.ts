// The facts text of a drawing census, when it counted anything: doors by page or symbol types.
import { factsText, type Census } from "../../takeoff/aiinputs";

export function censusFacts(c: Census | null | undefined): string {
  if (!c?.layered) return "";
  return c.types.length + c.pages.reduce((s, p) => s + p.doors, 0) > 0 ? factsText(c) : "";
}
