// The annotated take-off PDF for the analysis review screen: its builder is loaded on first use
// (its own chunk), and the result goes through the save service under a PDF filter.
import { translate } from "../../i18n";
import { saveBytes } from "../../shell/save";
import type { AnnotatedItem } from "./annotatedMarks";
import { cleanTitle } from "./text";

/** Builds and saves the annotated PDF; the saved name, or null when the user cancelled. */
export async function saveAnnotatedPdf(pdfBytes: Uint8Array, items: readonly AnnotatedItem[], title: string): Promise<string | null> {
  const { buildAnnotatedPdf } = await import("./annotated");
  const bytes = await buildAnnotatedPdf(pdfBytes, items, title);
  const base = cleanTitle(title.replace(/\.[a-z0-9]{1,5}$/i, ""), 60);
  return saveBytes(`${base ? `${base} - ` : ""}${translate("حصر بالذكاء الاصطناعي")}.pdf`, bytes, { name: translate("مستند PDF"), extensions: ["pdf"] });
}
