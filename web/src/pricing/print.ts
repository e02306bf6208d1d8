// Print set-up of the quantity table: which columns are printed and the page orientation.

export interface PrintSetup {
  off: string[];
  land: boolean;
}

export const PRINT_STYLE_ID = "brs-qty-print";
export const PRINT_TABLE_CLASS = "brs-qty-table";

export function printKey(projectId: string): string {
  return `brs-qty-print:${projectId}`;
}

export function defaultPrintSetup(): PrintSetup {
  return { off: ["src"], land: false };
}

export function readPrintSetup(stored: unknown): PrintSetup {
  if (!stored || typeof stored !== "object") return defaultPrintSetup();
  const { off, land } = stored as { off?: unknown; land?: unknown };
  return {
    off: Array.isArray(off) ? off.filter((x): x is string => typeof x === "string") : defaultPrintSetup().off,
    land: land === true,
  };
}

/** A CSS string literal: column ids come from project data and never go raw into a selector. */
export function cssString(s: string): string {
  let out = '"';
  for (const ch of s) {
    const c = ch.codePointAt(0)!;
    if (ch === '"' || ch === "\\") out += "\\" + ch;
    else if (c < 0x20 || c === 0x7f) out += "\\" + c.toString(16) + " ";
    else out += ch;
  }
  return out + '"';
}

/** The print style: switched-off columns hidden, and A4 landscape when chosen. */
export function printCss(setup: PrintSetup, required: readonly string[]): string {
  const off = setup.off.filter((id) => !required.includes(id));
  const rules: string[] = [];
  if (off.length) {
    const sel = off.map((id) => `.${PRINT_TABLE_CLASS} [data-col=${cssString(id)}]`).join(",\n");
    rules.push(`${sel} { display: none !important; }`);
  }
  // The sheet holds the table alone: not the window's bars and menus, nor the row controls.
  const t = `.${PRINT_TABLE_CLASS}`;
  rules.push(`body :not(:has(${t}), ${t}, ${t} *) { display: none !important; }`);
  rules.push(`:has(> ${t}), :has(${t}) { overflow: visible !important; height: auto !important; max-height: none !important; position: static !important; }`);
  rules.push(`${t} .sel, ${t} .actions, ${t} th button:not(.sort), ${t} td button, ${t} .spacer { display: none !important; }`);
  rules.push(`@page { size: A4 ${setup.land ? "landscape" : "portrait"}; }`);
  return `@media print {\n${rules.join("\n")}\n}`;
}

/** Adds the print style, opens the print dialog 60 ms later and removes the style after printing. */
export function printQuantityTable(setup: PrintSetup, required: readonly string[], doc: Document = document, win: Window = window): void {
  doc.getElementById(PRINT_STYLE_ID)?.remove();
  const style = doc.createElement("style");
  style.id = PRINT_STYLE_ID;
  style.textContent = printCss(setup, required);
  doc.head.appendChild(style);
  const cleanup = () => {
    style.remove();
    win.removeEventListener("afterprint", cleanup);
  };
  win.addEventListener("afterprint", cleanup);
  win.setTimeout(() => win.print(), 60);
}
