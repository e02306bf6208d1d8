// HTML text of outside values: every value is escaped; line breaks of notes become <br>.

export function esc(v: unknown): string {
  return String(v ?? "").replace(/[&<>"']/g, (c) => ({ "&": "&amp;", "<": "&lt;", ">": "&gt;", '"': "&quot;", "'": "&#39;" })[c]!);
}

export function escLines(v: unknown): string {
  return esc(v).replace(/\r\n|\r|\n/g, "<br>");
}
