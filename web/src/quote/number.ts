// Quote numbers: prefix, the issue year and a counter of at least three digits; a revision adds "-R" and its number.

export function quoteNumber(prefix: string | undefined, issued: Date, counter: number | undefined): string {
  const n = typeof counter === "number" && Number.isFinite(counter) && counter >= 1 ? Math.floor(counter) : 1;
  const p = typeof prefix === "string" ? prefix : "Q-";
  return `${p}${issued.getFullYear()}-${String(n).padStart(3, "0")}`;
}

export function displayedNumber(project: { quoteNo?: unknown; quoteRev?: unknown }): string {
  const no = typeof project.quoteNo === "string" ? project.quoteNo : "";
  if (!no) return "";
  const rev = project.quoteRev;
  return typeof rev === "number" && Number.isInteger(rev) && rev > 0 ? `${no}-R${rev}` : no;
}
