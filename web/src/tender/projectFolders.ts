// Project folders on the page: the last listing of each linked folder, shared by every screen that
// shows it, and the link record kept in the project (the folder's path itself stays on this computer).
import { useCallback, useEffect, useState, useSyncExternalStore } from "react";

import { editProject } from "../data/actions/common";
import type { Project } from "../data/model";
import { useCompany } from "../data/store";
import { api as desktopApi, errorCode, errorMessage, type FolderListing } from "../shell/api";

export interface FolderLink {
  id: string;
  name: string;
  linkedAt: string;
}

export type FolderState =
  | { kind: "none" }
  | { kind: "loading" }
  | { kind: "ready"; listing: FolderListing }
  | { kind: "error"; code: string; message: string };

// What the module needs of the native side and of the company store (tests give their own).
export interface FolderDeps {
  folderLink(): Promise<FolderListing | null>;
  folderOpen(id: string): Promise<FolderListing | null>;
  saveLink(projectId: string, link: FolderLink): void;
  now(): Date;
}

const DEFAULT_ERROR_CODE = "folder_error";

const realDeps: FolderDeps = {
  folderLink: () => desktopApi.folderLink(),
  folderOpen: (id) => desktopApi.folderOpen(id),
  saveLink: (projectId, link) => editProject(projectId, (p) => ({ ...p, folder: link })),
  now: () => new Date(),
};

let deps: FolderDeps = realDeps;
// Link ids are native random hex, never outside text, but a Map keeps it that way regardless.
const cache = new Map<string, FolderListing>();
const listeners = new Set<() => void>();
let version = 0;

function notify(): void {
  version += 1;
  for (const l of [...listeners]) l();
}

export function subscribeFolders(listener: () => void): () => void {
  listeners.add(listener);
  return () => listeners.delete(listener);
}

export function cachedListing(id: string): FolderListing | undefined {
  return cache.get(id);
}

export function folderLinkOf(project: Project | undefined): FolderLink | null {
  const f = (project as { folder?: unknown } | undefined)?.folder;
  if (!f || typeof f !== "object") return null;
  const { id, name, linkedAt } = f as Record<string, unknown>;
  return typeof id === "string" && id !== ""
    ? { id, name: typeof name === "string" ? name : "", linkedAt: typeof linkedAt === "string" ? linkedAt : "" }
    : null;
}

export async function openFolder(id: string, force = false): Promise<FolderListing> {
  const known = cache.get(id);
  if (known && !force) return known;
  const listing = await deps.folderOpen(id);
  if (!listing) throw { code: "bad_response", message: "لم تصل قائمة ملفات المجلد" };
  cache.set(id, listing);
  notify();
  return listing;
}

export async function linkFolder(project: Pick<Project, "id">): Promise<FolderListing | null> {
  const listing = await deps.folderLink();
  if (!listing) return null;
  cache.set(listing.id, listing);
  deps.saveLink(project.id, { id: listing.id, name: listing.name, linkedAt: deps.now().toISOString() });
  notify();
  return listing;
}

export interface ProjectFolder {
  project: Project | undefined;
  state: FolderState;
  rescan(): Promise<void>;
  link(): Promise<FolderListing | null>;
}

function failureState(failure: unknown): FolderState {
  const code = errorCode(failure);
  return { kind: "error", code: code || DEFAULT_ERROR_CODE, message: errorMessage(failure) };
}

export function useProjectFolder(projectId: string | null | undefined): ProjectFolder {
  const db = useCompany();
  useSyncExternalStore(subscribeFolders, () => version);
  const project = projectId ? db.projects.find((p) => p.id === projectId) : undefined;
  const link = folderLinkOf(project);
  const linkId = link?.id ?? null;
  const [failure, setFailure] = useState<{ id: string; state: FolderState } | null>(null);

  const load = useCallback(async (id: string, force: boolean) => {
    setFailure(null);
    try {
      await openFolder(id, force);
    } catch (e) {
      setFailure({ id, state: failureState(e) });
    }
  }, []);

  useEffect(() => {
    if (linkId && !cache.has(linkId)) void load(linkId, false);
  }, [linkId, load]);

  let state: FolderState;
  if (!linkId) state = { kind: "none" };
  else if (failure && failure.id === linkId) state = failure.state;
  else {
    const listing = cache.get(linkId);
    state = listing ? { kind: "ready", listing } : { kind: "loading" };
  }

  const rescan = useCallback(async () => {
    if (linkId) await load(linkId, true);
  }, [linkId, load]);
  const linkNow = useCallback(async () => {
    if (!project) return null;
    try {
      return await linkFolder(project);
    } catch (e) {
      if (linkId) setFailure({ id: linkId, state: failureState(e) });
      throw e;
    }
  }, [project, linkId]);

  return { project, state, rescan, link: linkNow };
}

export function setFolderDepsForTests(next: Partial<FolderDeps> | null): void {
  deps = next ? { ...realDeps, ...next } : realDeps;
  cache.clear();
  listeners.clear();
  version = 0;
}
