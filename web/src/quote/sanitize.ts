// The company's own quotation layout is outside HTML: it is parsed and written out again through
// an allow-list (tags, attributes, style properties), so no script, link, frame or remote address
// survives. Fields become text; blocks become our own rendered HTML.

import { esc } from "./escape";

const TAGS = new Set([
  "p", "div", "span", "b", "strong", "i", "em", "u", "s", "br", "h1", "h2", "h3", "h4", "h5", "h6", "table", "thead",
  "tbody", "tfoot", "tr", "td", "th", "colgroup", "col", "ul", "ol", "li", "hr", "small", "sub", "sup", "font",
  "blockquote", "section", "header", "footer",
]);
// Elements whose content is never text for the reader.
const DROP_WITH_CONTENT = new Set(["script", "style", "iframe", "object", "embed", "template", "noscript", "svg", "math", "textarea", "select", "title", "head", "link", "meta", "base", "frame", "frameset", "applet", "audio", "video", "canvas", "form"]);
const VOID = new Set(["br", "hr", "col"]);
const ATTRS = new Set(["class", "dir", "align", "colspan", "rowspan", "style", "width", "color", "size"]);
const STYLE_PROPS = new Set([
  "color", "background-color", "font-size", "font-weight", "font-style", "text-align", "text-decoration", "margin",
  "margin-top", "margin-bottom", "padding", "width", "border", "border-top", "border-bottom", "line-height", "direction",
]);
const STYLE_VALUE = /^(?:#[0-9a-f]{3,8}|rgba?\(\s*[\d.]+%?\s*,\s*[\d.]+%?\s*,\s*[\d.]+%?\s*(?:,\s*[\d.]+\s*)?\)|[\w\s.,%#-]+)$/i;

export interface LayoutFill {
  field(name: string): string;
  block(id: string): string;
}

function cleanStyle(style: string): string {
  const out: string[] = [];
  for (const decl of style.split(";")) {
    const i = decl.indexOf(":");
    if (i < 0) continue;
    const prop = decl.slice(0, i).trim().toLowerCase();
    const value = decl.slice(i + 1).trim();
    if (STYLE_PROPS.has(prop) && STYLE_VALUE.test(value) && !/expression|url|\\/i.test(value)) out.push(`${prop}: ${value}`);
  }
  return out.join("; ");
}

function attrs(el: Element, extraClass?: string): string {
  let out = "";
  let cls = extraClass ?? "";
  for (const a of Array.from(el.attributes)) {
    const name = a.name.toLowerCase();
    if (!ATTRS.has(name)) continue;
    let v = a.value;
    if (name === "class") {
      cls = [v.split(/\s+/).filter((c) => /^[\w-]+$/.test(c)).join(" "), cls].filter(Boolean).join(" ");
      continue;
    }
    if (name === "style") v = cleanStyle(v);
    else if (name === "colspan" || name === "rowspan" || name === "size") v = /^\d{1,3}$/.test(v) ? v : "";
    else if (name === "dir") v = v === "rtl" || v === "ltr" || v === "auto" ? v : "";
    else if (name === "align") v = /^(left|right|center|justify)$/i.test(v) ? v : "";
    else if (name === "color") v = /^#[0-9a-f]{3,8}$/i.test(v) ? v : "";
    else if (name === "width") v = /^\d{1,4}%?$/.test(v) ? v : "";
    if (v) out += ` ${name}="${esc(v)}"`;
  }
  return (cls ? ` class="${esc(cls)}"` : "") + out;
}

function write(node: Node, fill: LayoutFill): string {
  if (node.nodeType === 3) return esc(node.nodeValue ?? "");
  if (node.nodeType !== 1) return "";
  const el = node as Element;
  const tag = el.tagName.toLowerCase();
  if (DROP_WITH_CONTENT.has(tag)) return "";
  const b = el.getAttribute("data-b");
  if (b !== null) return fill.block(b);
  const inner = Array.from(el.childNodes).map((c) => write(c, fill)).join("");
  if (!TAGS.has(tag)) return inner;
  const f = el.getAttribute("data-f");
  if (f !== null) return `<${tag}${attrs(el, "kf")}>${esc(fill.field(f))}</${tag}>`;
  if (VOID.has(tag)) return `<${tag}${attrs(el)}>`;
  return `<${tag}${attrs(el)}>${inner}</${tag}>`;
}

export function sanitizeLayout(html: string, fill: LayoutFill, parser: DOMParser = new DOMParser()): string {
  const doc = parser.parseFromString(`<!DOCTYPE html><html><body>${html}</body></html>`, "text/html");
  return Array.from(doc.body.childNodes).map((n) => write(n, fill)).join("");
}
