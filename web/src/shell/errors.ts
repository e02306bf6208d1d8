// Turning a command's failure value into what a page shows. Failures reach pages unchanged:
// the command error record {code, message, status, details?}, a bare Arabic sentence, the
// transport's own text, or a {code, message} object thrown by the API layer itself.

export type Language = "ar" | "en";

// The translation runtime plugs in here; until it does, the interface is Arabic and nothing is translated.
export interface ErrorTranslation {
  language(): Language;
  // The dictionary entry of an exact Arabic text, or undefined when it has none.
  lookup(text: string): string | undefined;
}

const untranslated: ErrorTranslation = { language: () => "ar", lookup: () => undefined };
let translation: ErrorTranslation = untranslated;

export function setErrorTranslation(next: ErrorTranslation | null): void {
  translation = next ?? untranslated;
}

const ENGLISH_FALLBACK: Readonly<Record<string, string>> = {
  busy: "The server is analysing another request for your company. Try again in a moment.",
  session_expired: "Your session expired. Please sign in again.",
  server_error: "The server is not responding right now. Please try later.",
  manage_expired: "Device management timed out. Please sign in again.",
  invalid_grant: "This device was signed out. Please sign in again.",
  offline: "Could not reach the server. Check your internet connection and try again.",
  terms_required: "Please accept the terms of use to continue.",
  google_link_required: "This email already has an account. Sign in with your password first, then link Google from your account.",
  signup_closed: "New sign-ups are closed right now.",
  choose_company: "Choose the company to sign in to on the website, then try again.",
  google_denied: "Google sign-in was not allowed.",
  google_unverified: "Your Google email is not verified.",
  google_exchange_failed: "Google sign-in could not be completed. Please try again.",
  not_logged_in: "You are not signed in. Please sign in again.",
  forbidden: "You do not have permission to do this.",
  too_large: "The file or request is larger than allowed.",
  nothing_found: "Nothing was found.",
  update_required: "This version is no longer supported. Please update the program.",
  rate_limited: "Too many requests. Please wait a moment and try again.",
  device_limit: "Your account has reached its device limit.",
  device_limit_manage: "Your account has reached its device limit. Remove a device to continue.",
  device_not_found: "This device was not found.",
};

const GENERAL_ENGLISH = "Something went wrong. Please try again.";
const GENERAL_ARABIC = "حدث خطأ غير متوقع. حاول مرة أخرى.";

const ARABIC_LETTER = /[\u0600-\u06FF]/;

function isObject(v: unknown): v is Record<string, unknown> {
  return typeof v === "object" && v !== null;
}

export function errorCode(failure: unknown): string {
  if (isObject(failure) && "code" in failure && failure.code != null) return String(failure.code);
  return "";
}

function failureText(failure: unknown): string {
  if (isObject(failure) && "message" in failure) return failure.message == null ? "" : String(failure.message);
  if (failure == null) return "";
  return String(failure);
}

export function errorMessage(failure: unknown): string {
  const text = failureText(failure);
  const lang = translation.language();
  // A failure without any text would open an empty dialog.
  if (text.trim() === "") return lang === "en" ? englishFallback(failure) : GENERAL_ARABIC;
  if (lang !== "en" || !ARABIC_LETTER.test(text)) return text;
  const whole = translation.lookup(text);
  if (whole !== undefined) return whole;
  const cut = text.indexOf(": ", 1);
  if (cut > 0) {
    const head = translation.lookup(text.slice(0, cut));
    // The system's error text after the separator stays as the system wrote it; a reason of the
    // program's own (a print that timed out) is translated with its head.
    if (head !== undefined) return head + ": " + (translation.lookup(text.slice(cut + 2)) ?? text.slice(cut + 2));
  }
  return englishFallback(failure);
}

function englishFallback(failure: unknown): string {
  const code = errorCode(failure);
  return Object.prototype.hasOwnProperty.call(ENGLISH_FALLBACK, code) ? ENGLISH_FALLBACK[code] : GENERAL_ENGLISH;
}

export function errorRef(failure: unknown): string {
  const parts: string[] = [];
  const code = errorCode(failure);
  if (code) parts.push(code);
  if (isObject(failure) && typeof failure.status === "number" && failure.status !== 0) parts.push(`HTTP ${failure.status}`);
  return parts.join(" · ");
}

// The {code, message} failure that the layer raises itself.
export interface PageFailure {
  code: string;
  message: string;
}

export function failure(code: string, message: string): PageFailure {
  return { code, message };
}
