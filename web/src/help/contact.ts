// The contact form's rules: limits, the repeat guard kept in local storage, and screenshot sizing.
import { getLanguage } from "../i18n";
import { errorCode, type Api } from "../shell/api";

export const MESSAGE_MAX = 4000;
export const MESSAGE_MIN = 5;
export const REPEAT_MS = 300_000;
export const LAST_SENT_KEY = "brs-last-contact";
export const SHOT_SIDE = 1400;
export const SHOT_CHARS = 600_000;
export const SHOT_TYPES = "image/png,image/jpeg,image/webp";
export const CONTACT_TYPES = ["suggestion", "complaint", "help"] as const;
export type ContactType = (typeof CONTACT_TYPES)[number];

export interface LastSent {
  text: string;
  at: number;
  ticket: string;
}

export interface SendResult {
  ticket: string;
  repeat: boolean;
}

export interface KeyValue {
  getItem(key: string): string | null;
  setItem(key: string, value: string): void;
}

const storage = (): KeyValue | null => {
  try {
    return window.localStorage;
  } catch {
    return null;
  }
};

export function readLastSent(s: KeyValue | null = storage()): LastSent | null {
  try {
    const v: unknown = JSON.parse(s?.getItem(LAST_SENT_KEY) ?? "null");
    if (typeof v !== "object" || v === null) return null;
    const r = v as Record<string, unknown>;
    return typeof r.text === "string" && typeof r.at === "number" && typeof r.ticket === "string"
      ? { text: r.text, at: r.at, ticket: r.ticket } : null;
  } catch {
    return null;
  }
}

export function repeatOf(text: string, now: number, last: LastSent | null): SendResult | null {
  if (!last || last.text.trim() !== text.trim()) return null;
  return now - last.at >= 0 && now - last.at < REPEAT_MS ? { ticket: last.ticket, repeat: true } : null;
}

// Network failures are not retried: the attachment is not what failed.
const NETWORK_CODES = new Set(["offline", "network", "timeout"]);

export interface Draft {
  text: string;
  type: ContactType;
  screenshot?: string;
  rating?: number;
}

export interface Sent {
  screen: string;
  appVersion: string;
}

export async function sendContact(
  api: Pick<Api, "feedback">, draft: Draft, ctx: Sent, now: number = Date.now(), s: KeyValue | null = storage(),
): Promise<SendResult> {
  const text = draft.text.trim();
  const again = repeatOf(text, now, readLastSent(s));
  if (again) return again;
  const body: Record<string, unknown> = {
    message: text.slice(0, MESSAGE_MAX), screen: ctx.screen, app_version: ctx.appVersion, lang: getLanguage(), type: draft.type,
  };
  if (draft.screenshot) body.screenshot = draft.screenshot;
  if (draft.rating !== undefined) body.rating = draft.rating;
  let answer: unknown;
  try {
    answer = await api.feedback(body);
  } catch (failure) {
    const attached = "screenshot" in body || "rating" in body;
    if (!attached || NETWORK_CODES.has(errorCode(failure) ?? "")) throw failure;
    delete body.screenshot;
    delete body.rating;
    answer = await api.feedback(body);
  }
  const t = (answer as Record<string, unknown> | null)?.ticket;
  const ticket = typeof t === "string" || typeof t === "number" ? String(t) : "";
  try {
    s?.setItem(LAST_SENT_KEY, JSON.stringify({ text, at: now, ticket }));
  } catch {
    // the guard is a courtesy; a full storage must not lose the sent result
  }
  return { ticket, repeat: false };
}

export function fitSize(width: number, height: number, side: number = SHOT_SIDE): { width: number; height: number } {
  const longer = Math.max(width, height);
  if (longer <= side || longer <= 0) return { width: Math.round(width), height: Math.round(height) };
  const k = side / longer;
  return { width: Math.round(width * k), height: Math.round(height * k) };
}

// Encodes at 0.75 and lowers the quality by 0.1 while the text is too long and the quality above 0.35.
export function encodeWithin(encode: (quality: number) => string, limit: number = SHOT_CHARS): string {
  let quality = 0.75;
  let url = encode(quality);
  while (url.length > limit && quality > 0.35 + 1e-9) {
    quality = Math.round((quality - 0.1) * 100) / 100;
    url = encode(quality);
  }
  return url;
}

export async function prepareScreenshot(file: Blob): Promise<string> {
  const bitmap = await createImageBitmap(file);
  try {
    const size = fitSize(bitmap.width, bitmap.height);
    const canvas = document.createElement("canvas");
    canvas.width = size.width;
    canvas.height = size.height;
    const g = canvas.getContext("2d");
    if (!g) throw new Error("no canvas");
    g.drawImage(bitmap, 0, 0, size.width, size.height);
    return encodeWithin((q) => canvas.toDataURL("image/jpeg", q));
  } finally {
    bitmap.close();
  }
}
