// The one style sheet of a quotation document.

// The Arabic letters come from an older build of the same face, whose letters are whole glyphs: the
// newer one draws a letter as its bare shape plus separate dots, so the PDF's text layer (one text per
// glyph) reads "عرص" for "عرض" and the document cannot be searched or copied.
import arabic400 from "noto-sans-arabic-documents/files/noto-sans-arabic-arabic-400-normal.woff2?url";
import arabic700 from "noto-sans-arabic-documents/files/noto-sans-arabic-arabic-700-normal.woff2?url";
import latin400 from "@fontsource/noto-sans-arabic/files/noto-sans-arabic-latin-400-normal.woff2?url";
import latin700 from "@fontsource/noto-sans-arabic/files/noto-sans-arabic-latin-700-normal.woff2?url";
import type { QuoteTemplate } from "./template";

const ARABIC_RANGE = "U+0600-06FF, U+0750-077F, U+0870-088E, U+0890-0891, U+0897-08E1, U+08E3-08FF, U+200C-200E, U+2010-2011, U+204F, U+2E41, U+FB50-FDFF, U+FE70-FE74, U+FE76-FEFC";
const LATIN_RANGE = "U+0000-00FF, U+0131, U+0152-0153, U+02BB-02BC, U+02C6, U+02DA, U+02DC, U+0304, U+0308, U+0329, U+2000-206F, U+20AC, U+2122, U+2191, U+2193, U+2212, U+2215, U+FEFF, U+FFFD";

// The document is printed from a file or a frame of its own, so its fonts need absolute addresses.
// A given base is the folder the assets sit in, so an address from its root is taken inside it.
function absolute(url: string, base: string | undefined): string {
  try {
    if (base) return new URL(url.replace(/^\/+/, ""), base).href;
    return new URL(url, typeof location !== "undefined" ? location.href : "brs://localhost/").href;
  } catch {
    return url;
  }
}

function notoFaces(base?: string): string {
  const face = (url: string, weight: number, range: string) =>
    `@font-face{font-family:"Noto Sans Arabic";font-style:normal;font-display:block;font-weight:${weight};src:url("${absolute(url, base)}") format("woff2");unicode-range:${range};}`;
  return [face(arabic400, 400, ARABIC_RANGE), face(arabic700, 700, ARABIC_RANGE), face(latin400, 400, LATIN_RANGE), face(latin700, 700, LATIN_RANGE)].join("\n");
}

const FAMILIES: Record<QuoteTemplate["font"], string> = {
  noto: '"Noto Sans Arabic", Tahoma, Arial, sans-serif',
  segoe: '"Segoe UI", Tahoma, Arial, sans-serif',
  tahoma: "Tahoma, Arial, sans-serif",
  arial: "Arial, sans-serif",
  times: '"Times New Roman", Times, serif',
};

export function quoteCss(tpl: QuoteTemplate, rtl: boolean, fontBase?: string): string {
  const { t, b, r, l } = tpl.margins;
  const size = tpl.textSize;
  const accent = tpl.color;
  const end = rtl ? "left" : "right";
  const bordered = tpl.style === "bordered";
  return `${tpl.font === "noto" ? notoFaces(fontBase) : ""}
@page { size: A4 ${tpl.orientation}; margin: 0; }
* { box-sizing: border-box; }
html { -webkit-print-color-adjust: exact; print-color-adjust: exact; }
body { margin: 0; padding: ${t}mm ${r}mm ${b}mm ${l}mm; -webkit-box-decoration-break: clone; box-decoration-break: clone;
  font-family: ${FAMILIES[tpl.font]}; font-size: ${size}pt; color: ${tpl.textColor}; }
h1.doc-title { font-size: ${tpl.headSize}pt; color: ${accent}; margin: 6mm 0 3mm; }
table { width: 100%; border-collapse: collapse; line-height: ${(1.35 * size).toFixed(2)}pt; }
th, td { padding: 3px 5px; vertical-align: top; text-align: start; }
th { font-weight: 700; ${tpl.style === "plain" ? "" : `background: ${accent}; color: #ffffff;`} }
.num { text-align: ${end}; white-space: nowrap; font-variant-numeric: tabular-nums; }
.items td { border-bottom: 1px solid #e2e5e3; }
${bordered ? "table.items th, table.items td, table.totals td, table.info td, table.payments th, table.payments td { border: 1px solid #9aa0a6; }" : ""}
tr.group td { font-weight: 700; ${tpl.style === "standard" ? `background: ${accent}1f;` : ""} }
tr.group-total td { font-weight: 700; }
table.totals { width: auto; margin-${rtl ? "right" : "left"}: auto; margin-top: 4mm; }
table.totals td { padding: 2px 10px; }
table.totals tr.grand td { font-size: ${size + 1}pt; font-weight: 700; border-top: 2px solid ${accent}; }
.company { display: flex; gap: 6mm; align-items: flex-start; justify-content: space-between; }
.company .name { font-weight: 700; font-size: ${size + 2}pt; }
.company .en { direction: ltr; text-align: left; }
.logo img { max-height: 28mm; max-width: 60mm; }
img.pic { width: 52px; height: 40px; object-fit: contain; }
.words .en { direction: ltr; text-align: left; font-size: ${size - 1}pt; }
.warn { color: #a86400; font-size: ${size - 1}pt; }
.signature { display: grid; grid-template-columns: 1fr 1fr; gap: 12mm; margin-top: 14mm; }
.signature div { border-top: 1px solid ${tpl.textColor}; padding-top: 2mm; min-height: 20mm; }
.stamp { text-align: ${end}; } .stamp img { max-height: 110px; }
.terms { margin-top: 4mm; }
hr.rule { border: 0; border-top: 1px solid #c4c9c6; }
.page-break { break-after: page; page-break-after: always; height: 0; }
.cover { text-align: center; min-height: 250mm; display: flex; flex-direction: column; justify-content: center; gap: 4mm;
  break-after: page; page-break-after: always; }
.cover .logo img { max-height: 120px; max-width: 260px; }
.cover h1 { font-size: ${tpl.headSize + 8}pt; color: ${accent}; }
.cover dl { display: inline-grid; grid-template-columns: auto auto; gap: 1mm 6mm; text-align: start; margin: 0 auto; }
.cover dt { font-weight: 700; }
.qr { text-align: center; display: inline-block; }
`;
}
