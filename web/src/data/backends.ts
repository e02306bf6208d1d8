// Where the company tree is kept: the native store inside the program, local
// storage in a plain browser.

import { channel, isDesktop } from "../shell/api";

type Invoke = Pick<typeof channel, "invoke">;

export interface Backend {
  /** Shown on the settings screen (Arabic source text). */
  readonly label: string;
  readonly encrypted: boolean;
  /** The stored tree, or null when nothing is stored; throws when something stored cannot be read. */
  load(): Promise<unknown>;
  save(json: string): Promise<void>;
}

// The data key is sealed by the platform's per-user protection: here a key file
// in the user's own configuration folder that only this account can read.
export const DESKTOP_LABEL = "ملف مشفّر على هذا الجهاز (AES-256، ومفتاحه مشفّر بمفتاح في ملف لا يقرؤه إلا حسابك على هذا الجهاز)";
export const BROWSER_LABEL = "ذاكرة المتصفح على هذا الجهاز (غير مشفّرة، للمعاينة فقط)";

export const BROWSER_SAVE_FAILED = "تعذّر الحفظ في ذاكرة المتصفح: ";

export const UNREADABLE_MESSAGE = "تعذّرت قراءة بيانات الشركة المخزنة، ولم يُكتب فوقها شيء.";

function parse(text: string): unknown {
  try {
    return JSON.parse(text);
  } catch {
    throw UNREADABLE_MESSAGE;
  }
}

export function desktopBackend(ch: Invoke = channel): Backend {
  return {
    label: DESKTOP_LABEL,
    encrypted: true,
    async load() {
      const text = await ch.invoke<string | null>("db_load");
      return text == null ? null : parse(String(text));
    },
    async save(json) {
      await ch.invoke("db_save", { json });
    },
  };
}

export const BROWSER_KEY = "brisotane.company.db.v1";

let browserProfile = "";

/** The browser version of set_profile keeps each account's data under its own key. */
export function setBrowserProfile(key: string | null): void {
  browserProfile = key ?? "";
}

export function browserKey(): string {
  return browserProfile ? `${BROWSER_KEY}:${browserProfile}` : BROWSER_KEY;
}

export interface BrowserStorage {
  getItem(key: string): string | null;
  setItem(key: string, value: string): void;
}

export function browserBackend(storage: () => BrowserStorage = () => localStorage): Backend {
  return {
    label: BROWSER_LABEL,
    encrypted: false,
    async load() {
      let text: string | null;
      try {
        text = storage().getItem(browserKey());
      } catch {
        // Storage that cannot be read may still hold the company: never seed over it.
        throw UNREADABLE_MESSAGE;
      }
      return text === null ? null : parse(text);
    },
    async save(json) {
      try {
        storage().setItem(browserKey(), json);
      } catch (e) {
        // A full or blocked storage answers in the browser's own language.
        throw BROWSER_SAVE_FAILED + (e instanceof Error ? e.message : String(e));
      }
    },
  };
}

/** The native store inside the program, local storage in a plain browser. */
export function chooseBackend(): Backend {
  return isDesktop ? desktopBackend() : browserBackend();
}
