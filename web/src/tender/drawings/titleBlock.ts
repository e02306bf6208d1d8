// Reading a drawing's title block when its file name says too little: the drawing number among the
// sheet's texts, the title written around it, and a classification from the two as if they were a name.
import { classify, type Classification } from "./classify";

export interface PlacedText {
  text: string;
  x: number;
  y: number;
}

export const MAX_DXF_TEXTS = 20_000;
export const READ_MAX_BYTES = 60 * 1024 * 1024;
export const READ_MAX_FILES = 60;
const TITLE_MAX = 300;

const PART = /^[A-Z]{1,4}\d{2,4}$/;
const NUMBER = /[A-Z0-9+]+(?:[-_][A-Z0-9+]+){2,}/g;
const SHORT = /(?<![A-Z0-9])[A-Z]{1,4}[-_]?\d{3}(?![0-9])/g;

/** The drawing number: the longest-parted code with a letters-and-digits part, then the most frequent, then the longest. */
export function drawingNumber(texts: readonly string[]): string | null {
  const seen = new Map<string, number>();
  for (const t of texts) for (const m of t.toUpperCase().matchAll(NUMBER)) {
    if (!m[0].split(/[-_]/).some((p) => PART.test(p))) continue;
    seen.set(m[0], (seen.get(m[0]) ?? 0) + 1);
  }
  const parts = (s: string) => s.split(/[-_]/).length;
  const best = [...seen].sort((a, b) => parts(b[0]) - parts(a[0]) || b[1] - a[1] || b[0].length - a[0].length)[0];
  if (best) return best[0];
  const short = new Map<string, number>();
  for (const t of texts) for (const m of t.toUpperCase().matchAll(SHORT)) short.set(m[0], (short.get(m[0]) ?? 0) + 1);
  const twice = [...short].filter(([, n]) => n >= 2).sort((a, b) => b[1] - a[1] || b[0].length - a[0].length)[0];
  return twice ? twice[0] : null;
}

const FORBIDDEN = /[<>:"/\\|?*\u0000-\u001f]/g;

/** The texts near the number (18 % of the texts' width, 16 % of their height), joined. */
export function titleAround(items: readonly PlacedText[], number: string): string {
  if (items.length === 0) return "";
  const xs = items.map((i) => i.x);
  const ys = items.map((i) => i.y);
  const w = Math.max(...xs) - Math.min(...xs) || 1;
  const h = Math.max(...ys) - Math.min(...ys) || 1;
  const at = items.find((i) => i.text.toUpperCase().includes(number));
  if (!at) return "";
  const near = items.filter((i) => i !== at && Math.abs(i.x - at.x) <= 0.18 * w && Math.abs(i.y - at.y) <= 0.16 * h);
  const text = near.map((i) => i.text).join(" ").toUpperCase().replace(NUMBER, " ").replace(FORBIDDEN, " ");
  return text.replace(/\s+/g, " ").trim().slice(0, TITLE_MAX);
}

/** The classification the title block gives; null when it says no more than the name. */
export function titleClassification(title: string, number: string): Classification | null {
  const c = classify(`${title} ${number}.pdf`, undefined);
  if (c.review || c.discipline === "unknown" || c.src === "kind") return null;
  return { ...c, confidence: Math.min(c.confidence, 0.7), src: "title", code: number };
}

/** The texts of a DXF: TEXT, MTEXT, ATTRIB and ATTDEF entities with their insertion points. */
export function dxfTexts(dxf: string): PlacedText[] {
  const lines = dxf.split(/\r?\n/);
  const out: PlacedText[] = [];
  let cur: { kind: string; text: string; x: number; y: number } | null = null;
  const flush = () => {
    if (cur && ["TEXT", "MTEXT", "ATTRIB", "ATTDEF"].includes(cur.kind) && cur.text.trim() !== "") out.push({ text: cleanMtext(cur.text), x: cur.x, y: cur.y });
  };
  for (let i = 0; i + 1 < lines.length && out.length < MAX_DXF_TEXTS; i += 2) {
    const code = Number(lines[i].trim());
    const value = lines[i + 1];
    if (code === 0) {
      flush();
      cur = { kind: value.trim(), text: "", x: 0, y: 0 };
    } else if (cur) {
      if (code === 1 || code === 3) cur.text += value;
      else if (code === 10) cur.x = Number(value) || 0;
      else if (code === 20) cur.y = Number(value) || 0;
    }
  }
  if (out.length < MAX_DXF_TEXTS) flush();
  return out.slice(0, MAX_DXF_TEXTS);
}

function cleanMtext(s: string): string {
  return s
    .replace(/\\P/g, " ")
    .replace(/\\[ACcFfHhLlOoKkQqTtWw][^;\\{}]*;?/g, "")
    .replace(/[{}]/g, "")
    .replace(/\s+/g, " ")
    .trim();
}

export interface ReadCandidate {
  key: string;
  name: string;
  size?: number;
  review: boolean;
  discipline: string;
}

const stemOf = (name: string) => name.normalize("NFC").toLowerCase().replace(/\.[^.]+$/, "");

/**
 * The drawings worth reading inside: under review or of unknown discipline, PDF, DXF or DWG of at
 * most 60 MiB, the first 60; a DWG whose PDF twin is there takes the PDF's result instead.
 */
export function readCandidates<T extends ReadCandidate>(list: readonly T[]): { read: T[]; twins: Map<string, string> } {
  const pdfByStem = new Map<string, string>();
  for (const d of list) if (/\.pdf$/i.test(d.name)) pdfByStem.set(stemOf(d.name), d.key);
  const twins = new Map<string, string>();
  const read: T[] = [];
  for (const d of list) {
    if (!(d.review || d.discipline === "unknown") || !/\.(pdf|dxf|dwg)$/i.test(d.name)) continue;
    if (typeof d.size === "number" && d.size > READ_MAX_BYTES) continue;
    if (/\.dwg$/i.test(d.name) && pdfByStem.has(stemOf(d.name))) {
      twins.set(d.key, pdfByStem.get(stemOf(d.name))!);
      continue;
    }
    if (read.length < READ_MAX_FILES) read.push(d);
  }
  return { read, twins };
}
