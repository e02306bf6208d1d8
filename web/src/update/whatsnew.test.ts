import { expect, it } from "vitest";
import { markWhatsNewSeen, WHATSNEW_KEY, WHATSNEW_VERSION, whatsNewAtStart } from "./whatsnew";

function memoryStorage(initial?: string) {
  const m = new Map<string, string>(initial ? [[WHATSNEW_KEY, initial]] : []);
  return { getItem: (k: string) => m.get(k) ?? null, setItem: (k: string, v: string) => void m.set(k, v), m };
}

it("a first installation stores the version and shows nothing; another stored version shows the window", () => {
  const fresh = memoryStorage();
  expect(whatsNewAtStart(fresh)).toBe(false);
  expect(fresh.m.get(WHATSNEW_KEY)).toBe(WHATSNEW_VERSION);
  expect(whatsNewAtStart(fresh)).toBe(false);

  const older = memoryStorage("0.15.60");
  expect(whatsNewAtStart(older)).toBe(true);
  markWhatsNewSeen(older);
  expect(whatsNewAtStart(older)).toBe(false);
  expect(whatsNewAtStart(null)).toBe(false);
});
