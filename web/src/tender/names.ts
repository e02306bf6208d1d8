// The name rules every exported file and folder passes. The native writer applies the same rules
// (one table of cases is shared by both test suites), so a name the page accepts is never refused there.

export type NameReason =
  | "empty"
  | "dot"
  | "chars"
  | "edge"
  | "reserved"
  | "system"
  | "seg_long"
  | "bytes_long"
  | "too_deep"
  | "too_long"
  | "ext";

export const SEGMENT_MAX = 100; // UTF-16 code units
export const PATH_MAX = 200;
export const PATH_MAX_SEGMENTS = 4;
// A name's bytes on disk, less the writer's temporary suffix ".xxxxxxxx.brstmp".
export const NAME_MAX_BYTES = 239;
export const EXPORT_TYPES: readonly string[] = ["xlsx", "csv", "json", "pdf", "dwg", "dxf", "ifc", "png", "jpg", "jpeg", "webp"];

const FORBIDDEN = /[\u0000-\u001f\u007f"*/:<>?\\|]/;
const FORBIDDEN_ALL = /[\u0000-\u001f\u007f"*/:<>?\\|]/g;
const RESERVED_PLAIN = new Set(["con", "prn", "aux", "nul", "conin$", "conout$"]);

const utf8Length = (s: string) => new TextEncoder().encode(s).length;

export function isReservedName(segment: string): boolean {
  const dot = segment.indexOf(".");
  const stem = (dot < 0 ? segment : segment.slice(0, dot)).replace(/ +$/, "").toLowerCase();
  if (RESERVED_PLAIN.has(stem)) return true;
  return /^(com|lpt)[0-9\u00b9\u00b2\u00b3]$/.test(stem);
}

export function checkSegment(segment: string): NameReason | null {
  if (segment === "") return "empty";
  if (segment === "." || segment === "..") return "dot";
  if (FORBIDDEN.test(segment)) return "chars";
  if (segment.endsWith(" ") || segment.endsWith(".") || segment.startsWith(" ")) return "edge";
  if (isReservedName(segment)) return "reserved";
  if (segment.toLowerCase() === "desktop.ini" || segment.startsWith("~$")) return "system";
  if (segment.length > SEGMENT_MAX) return "seg_long";
  if (utf8Length(segment) > NAME_MAX_BYTES) return "bytes_long";
  return null;
}

export function allowedExportType(fileName: string): boolean {
  const dot = fileName.lastIndexOf(".");
  return dot >= 0 && EXPORT_TYPES.includes(fileName.slice(dot + 1).toLowerCase());
}

export interface PathProblem {
  reason: NameReason;
  subject: string;
}

export function checkRelPath(rel: string): PathProblem | null {
  const path = rel.normalize("NFC");
  const segments = path.split(/[/\\]/);
  for (const s of segments) {
    const reason = checkSegment(s);
    if (reason) return { reason, subject: s };
  }
  if (segments.length > PATH_MAX_SEGMENTS) return { reason: "too_deep", subject: path };
  if (path.length > PATH_MAX) return { reason: "too_long", subject: path };
  const last = segments[segments.length - 1];
  if (!allowedExportType(last)) return { reason: "ext", subject: last };
  return null;
}

// Cuts to at most `max` UTF-16 units without splitting a surrogate pair.
function cut(text: string, max: number): string {
  if (text.length <= max) return text;
  let end = max;
  const c = text.charCodeAt(end - 1);
  if (c >= 0xd800 && c <= 0xdbff) end -= 1;
  return text.slice(0, end);
}

// Cuts to at most `max` UTF-8 bytes on a code point boundary.
function cutBytes(text: string, max: number): string {
  let out = "";
  let bytes = 0;
  for (const ch of text) {
    const n = utf8Length(ch);
    if (bytes + n > max) break;
    out += ch;
    bytes += n;
  }
  return out;
}

export function safeName(text: string, max = 60, ext?: string): string {
  const extension = ext ? "." + ext.replace(/^\.+/, "") : "";
  let name = text.normalize("NFC").replace(FORBIDDEN_ALL, " ").replace(/\s+/g, " ").trim();
  if (name.startsWith("~$")) name = name.slice(2);
  const room = Math.max(1, Math.min(max, SEGMENT_MAX) - extension.length);
  name = cutBytes(cut(name, room), NAME_MAX_BYTES - utf8Length(extension));
  name = name.replace(/[. ]+$/, "");
  // Trimming may uncover a leading space after the cut.
  name = name.replace(/^ +/, "");
  if (name === "") name = "_";
  if (isReservedName(name) || isReservedName(name + extension) || (name + extension).toLowerCase() === "desktop.ini")
    name = "_" + name;
  return name + extension;
}

// Every segment made safe, then shortened to fit the budget; null when it cannot fit.
export function safeRelPath(segments: string[], budget = 120): string | null {
  if (segments.length === 0 || segments.length > PATH_MAX_SEGMENTS) return null;
  const parts = segments.map((s, i) => {
    if (i < segments.length - 1) return { stem: safeName(s, SEGMENT_MAX), ext: "" };
    const m = /\.([A-Za-z0-9]{1,5})$/.exec(s);
    const ext = m ? m[1] : "";
    const stem = m ? s.slice(0, -m[0].length) : s;
    const safe = safeName(stem, SEGMENT_MAX, ext || undefined);
    return { stem: ext ? safe.slice(0, -(ext.length + 1)) : safe, ext };
  });
  const joined = () => parts.map((p) => (p.ext ? `${p.stem}.${p.ext}` : p.stem)).join("/");
  for (let round = 0; round < 400 && joined().length > budget; round++) {
    let longest = 0;
    parts.forEach((p, i) => {
      if (p.stem.length + (p.ext ? p.ext.length + 1 : 0) > parts[longest].stem.length + (parts[longest].ext ? parts[longest].ext.length + 1 : 0))
        longest = i;
    });
    const p = parts[longest];
    if (p.stem.length <= 4) return null;
    // The shortened stem is cleaned again: a cut can leave a trailing point or space.
    const shorter = safeName(cut(p.stem, p.stem.length - 1), SEGMENT_MAX);
    p.stem = shorter;
  }
  const result = joined();
  if (result.length > budget || checkRelPath(result)) return null;
  return result;
}
