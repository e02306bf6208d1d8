// The element catalogue: built-in classes, a replacement catalogue kept on the
// device, and the user's own classes.

import { CATALOGUE_VERSION, CLASS_ROWS, GROUPS } from './catalogueData';

export type Measure = 'area' | 'length' | 'volume' | 'weight' | 'count';
export type RoomCat = 'floor' | 'walls' | 'ceiling' | 'cornice' | 'skirting';

export interface ElementClass {
  id: string;
  group: string;
  division?: string;
  room_cat?: RoomCat | null;
  name_ar: string;
  name_en: string;
  display_ar?: string;
  display_en?: string;
  unit?: string;
  measure?: Measure;
  waste_pct?: number;
  dedupe_key?: string | null;
  keywords_ar?: string[];
  keywords_en?: string[];
  codes?: string[];
  assembly?: unknown[];
  [key: string]: unknown;
}

export interface Catalogue {
  version: string;
  groups: string[];
  classes: ElementClass[];
}

export const USER_GROUP = 'تصنيفاتك';
export const CATALOGUE_KEY = 'brs-catalogue';
export const USER_CLASSES_KEY = 'brs-user-classes';

const MEASURES: Record<string, Measure> = { 'م²': 'area', 'م.ط': 'length', 'م³': 'volume', طن: 'weight', عدد: 'count' };

function builtIn(): Catalogue {
  const list = (s: string, sep: string) => (s ? s.split(sep).map((x) => x.trim()).filter(Boolean) : []);
  return {
    version: CATALOGUE_VERSION,
    groups: [...GROUPS],
    classes: CLASS_ROWS.map(([id, group, roomCat, division, unit, wastePct, codes, nameAr, nameEn, kwAr, kwEn]) => ({
      id,
      group,
      division,
      room_cat: (roomCat || null) as RoomCat | null,
      name_ar: nameAr,
      name_en: nameEn,
      display_ar: nameAr,
      display_en: nameEn,
      unit,
      measure: MEASURES[unit]!,
      waste_pct: wastePct,
      dedupe_key: roomCat ? id : null,
      keywords_ar: list(kwAr, '،'),
      keywords_en: list(kwEn, ','),
      codes: list(codes, ','),
      assembly: [],
    })),
  };
}

/** Where the catalogue and the user classes are kept (the page's local storage). */
export interface KeyValueStorage {
  getItem(key: string): string | null;
  setItem(key: string, value: string): void;
}

function defaultStorage(): KeyValueStorage | null {
  try {
    return typeof localStorage === 'undefined' ? null : localStorage;
  } catch {
    return null;
  }
}

let storage: KeyValueStorage | null | undefined;
let current: Catalogue | undefined;
let userClasses: ElementClass[] | undefined;
let revision = 0;

function store(): KeyValueStorage | null {
  if (storage === undefined) storage = defaultStorage();
  return storage;
}

function readJson(key: string): unknown {
  try {
    const text = store()?.getItem(key);
    return text == null ? null : JSON.parse(text);
  } catch {
    return null;
  }
}

function isRecord(v: unknown): v is Record<string, unknown> {
  return typeof v === 'object' && v !== null && !Array.isArray(v);
}

function validClasses(v: unknown): ElementClass[] {
  if (!Array.isArray(v)) return [];
  return v.filter((c): c is ElementClass => isRecord(c) && typeof c.id === 'string' && c.id !== '');
}

/** Points the catalogue at another storage (tests) and forgets what was read. */
export function useCatalogueStorage(s: KeyValueStorage | null): void {
  storage = s;
  current = undefined;
  userClasses = undefined;
  revision++;
}

/** Changes whenever the catalogue or the user classes change (for caches). */
export function catalogueRevision(): number {
  return revision;
}

export function catalogue(): Catalogue {
  if (!current) {
    const stored = readJson(CATALOGUE_KEY);
    const classes = isRecord(stored) ? validClasses(stored.classes) : [];
    current =
      isRecord(stored) && classes.length > 0
        ? {
            version: typeof stored.version === 'string' ? stored.version : '',
            groups: Array.isArray(stored.groups) ? stored.groups.filter((g): g is string => typeof g === 'string') : [...GROUPS],
            classes,
          }
        : builtIn();
  }
  return current;
}

/** Takes a catalogue with classes in place of the current one and keeps it on the device. */
export function replaceCatalogue(next: unknown): boolean {
  if (!isRecord(next) || validClasses(next.classes).length === 0) return false;
  store()?.setItem(CATALOGUE_KEY, JSON.stringify(next));
  current = undefined;
  revision++;
  catalogue();
  return true;
}

export function userClassList(): readonly ElementClass[] {
  if (!userClasses) userClasses = validClasses(readJson(USER_CLASSES_KEY));
  return userClasses;
}

export function allClasses(): readonly ElementClass[] {
  return [...catalogue().classes, ...userClassList()];
}

export function classById(id: string): ElementClass | null {
  return catalogue().classes.find((c) => c.id === id) ?? userClassList().find((c) => c.id === id) ?? null;
}

export function groupList(): string[] {
  const groups = [...catalogue().groups];
  if (userClassList().length > 0) groups.push(USER_GROUP);
  return groups;
}

export function className(c: ElementClass, lang: 'ar' | 'en'): string {
  const shown = lang === 'en' ? c.display_en || c.name_en : c.display_ar || c.name_ar;
  return shown || c.name_ar;
}

/** Default waste % of a class; null when it has none. */
export function classWastePct(c: ElementClass | null | undefined): number | null {
  const w = c?.waste_pct;
  return typeof w === 'number' && w !== 0 && Number.isFinite(w) ? w : null;
}

/** The user class with this name, unit and division, made when there is none. */
export function userClassFor(name: string, unit: string, division?: string): ElementClass {
  const label = name.trim().slice(0, 80);
  const list = [...userClassList()];
  const found = list.find((c) => c.name_ar === label && (c.unit ?? '') === unit && (c.division ?? undefined) === division);
  if (found) return found;
  // Several classes made in one millisecond still need distinct ids.
  let ms = Date.now();
  const taken = new Set(allClasses().map((c) => c.id));
  while (taken.has('c_' + ms.toString(36))) ms++;
  const made: ElementClass = { id: 'c_' + ms.toString(36), name_ar: label, name_en: label, group: USER_GROUP, unit, keywords_ar: [label] };
  if (division !== undefined) made.division = division;
  list.push(made);
  userClasses = list;
  revision++;
  store()?.setItem(USER_CLASSES_KEY, JSON.stringify(list));
  return made;
}
