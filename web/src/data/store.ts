// The company store: one tree per page, changed only through named actions,
// saved 300 ms after the last change. Every change makes a new tree (the old one
// stays untouched), copying only the path that changed.

import { useSyncExternalStore } from "react";
import { errorMessage } from "../shell/errors";
import { type Backend, chooseBackend } from "./backends";
import { prepareLoaded } from "./loadSteps";
import type { CompanyDb } from "./model";
import { sampleCompany } from "./sample";
import { applyStageRule } from "./stageRule";

export const NOT_LOADED = "المخزن لم يُحمَّل بعد";
export const SAVE_DELAY_MS = 300;

export interface StorageInfo {
  label: string;
  encrypted: boolean;
  error: string | null;
}

interface State {
  db: CompanyDb | null;
  backend: Backend | null;
  stored: boolean;
  timer: ReturnType<typeof setTimeout> | null;
  // Every change bumps `changed`; a save that succeeds moves `saved` up to the change it wrote.
  changed: number;
  saved: number;
  error: string | null;
  info: StorageInfo | null;
}

const listeners = new Set<() => void>();
let state: State = fresh();
// Saves run one after the other, so an earlier failure can never land after a later success.
let queue: Promise<unknown> = Promise.resolve();

function fresh(): State {
  return { db: null, backend: null, stored: false, timer: null, changed: 0, saved: 0, error: null, info: null };
}

function notify(): void {
  for (const l of [...listeners]) l();
}

export function current(): CompanyDb {
  if (!state.db) throw new Error(NOT_LOADED);
  return state.db;
}

export function isLoaded(): boolean {
  return state.db !== null;
}

export function subscribe(listener: () => void): () => void {
  listeners.add(listener);
  return () => listeners.delete(listener);
}

/** Whether a change has not reached the storage yet. */
export function isDirty(): boolean {
  return state.changed > state.saved;
}

export function wasStored(): boolean {
  return state.stored;
}

export function storageInfo(): StorageInfo {
  const b = state.backend;
  const info = state.info;
  if (info && info.error === state.error && info.label === (b?.label ?? "")) return info;
  state.info = { label: b?.label ?? "", encrypted: b?.encrypted ?? false, error: state.error };
  return state.info;
}

/** Re-renders on every new tree. Only for screens shown after the load. */
export function useCompany(): CompanyDb {
  return useSyncExternalStore(subscribe, current);
}

export function useStorageInfo(): StorageInfo {
  return useSyncExternalStore(subscribe, storageInfo);
}

function schedule(): void {
  if (state.timer !== null) clearTimeout(state.timer);
  state.timer = setTimeout(() => {
    state.timer = null;
    // The failure is kept for the settings screen; the next change or flush tries again.
    void enqueueSave().catch(() => undefined);
  }, SAVE_DELAY_MS);
}

function enqueueSave(): Promise<void> {
  const run = queue.then(saveOnce);
  queue = run.catch(() => undefined);
  return run;
}

async function saveOnce(): Promise<void> {
  const { db, backend } = state;
  if (!db || !backend || !isDirty()) return;
  const upTo = state.changed;
  const owner = state;
  try {
    await backend.save(JSON.stringify(db));
  } catch (failure) {
    if (owner === state) {
      state.error = errorMessage(failure);
      notify();
    }
    throw failure;
  }
  if (owner !== state) return;
  state.saved = Math.max(state.saved, upTo);
  if (state.error !== null) {
    state.error = null;
    notify();
  }
}

export interface ChangeOptions {
  /** Restores earlier projects as they were: the quantity-stage rule does not apply. */
  keepStages?: boolean;
}

/**
 * Runs one change: the action gets the current tree and answers a new one (or
 * the same tree when nothing changed). Listeners hear of it and a save is due.
 */
export function change<R>(action: (db: CompanyDb) => [CompanyDb, R], options: ChangeOptions = {}): R {
  const before = current();
  const [after, value] = action(before);
  if (after === before) return value;
  state.db = options.keepStages ? after : applyStageRule(before, after);
  state.changed++;
  schedule();
  notify();
  return value;
}

/**
 * Saves now when something is unsaved, after any save already running.
 * Rejects with the failure when the save fails: closing the window or
 * switching the account must then stop, or the change would be lost.
 */
export async function flush(): Promise<void> {
  if (state.timer !== null) {
    clearTimeout(state.timer);
    state.timer = null;
  }
  await queue;
  if (isDirty()) await enqueueSave();
}

/** Loads the tree (or the sample company when nothing is stored), repairs it and saves it once. */
export async function load(backend: Backend = chooseBackend()): Promise<void> {
  if (state.db) await unload();
  const raw = await backend.load();
  const stored = raw !== null && raw !== undefined;
  const db = prepareLoaded(stored ? raw : sampleCompany());
  state = { ...fresh(), db, backend, stored, changed: 1 };
  notify();
  // A failed first save leaves the tree unsaved and its error shown; the next change or flush retries.
  await enqueueSave().catch(() => undefined);
}

/** Saves what is pending and forgets the tree (before switching account). */
export async function unload(): Promise<void> {
  await flush();
  state = fresh();
  notify();
}

/** The backend in use (null before the first load). */
export function backendInUse(): Backend | null {
  return state.backend;
}

/** Test helper: forgets everything without saving. */
export function resetForTests(): void {
  if (state.timer !== null) clearTimeout(state.timer);
  state = fresh();
  queue = Promise.resolve();
  listeners.clear();
}
