// The invoke channel as the page sees it: the bridge the host injects before any page script runs
// (window.__BRS_IPC__), wrapped once so that every command goes through the same rules.

export type RawBody = Uint8Array | ArrayBuffer | Blob;

export interface Bridge {
  invoke(cmd: string, args: object): Promise<unknown>;
  invokeRaw(cmd: string, body: RawBody, headers: Record<string, string>): Promise<unknown>;
  invokeBinary(cmd: string, args: object): Promise<ArrayBuffer>;
  listen(event: string, cb: (payload: unknown) => void): () => void;
  kind: "webkit" | "testhost";
  // The real window only: the web view's zoom, and the page's say before the window closes
  // (a handler answering false keeps it open).
  setZoom?(factor: number): Promise<unknown>;
  onCloseRequested?(cb: () => Promise<boolean> | boolean): () => void;
}

declare global {
  interface Window {
    __BRS_IPC__?: Bridge;
  }
}

export function findBridge(): Bridge | null {
  if (typeof window === "undefined") return null;
  const b = window.__BRS_IPC__;
  return b && typeof b.invoke === "function" ? b : null;
}

// The shell opens the terms dialog when the service refuses a call until the terms are accepted.
export const TERMS_FAILURE_CODE = "terms_required";
export const TERMS_EVENT = "brs-open-terms";
// Sent once the terms are accepted, so a call refused for them can go again.
export const TERMS_ACCEPTED_EVENT = "brs-terms-accepted";

function announce(failure: unknown): void {
  const code = typeof failure === "object" && failure !== null ? (failure as { code?: unknown }).code : undefined;
  if (code === TERMS_FAILURE_CODE && typeof window !== "undefined") {
    window.dispatchEvent(new CustomEvent(TERMS_EVENT, { detail: {} }));
  }
  if (code === "offline") unreachable.forEach((l) => l());
}

// Told whenever a call could not reach the service (the account layer then shows the workspace offline).
const unreachable = new Set<() => void>();
export function onServiceUnreachable(listener: () => void): () => void {
  unreachable.add(listener);
  return () => { unreachable.delete(listener); };
}

async function passFailure<T>(p: Promise<T>): Promise<T> {
  try {
    return await p;
  } catch (failure) {
    announce(failure);
    throw failure;
  }
}

export interface Channel {
  invoke<T = unknown>(cmd: string, args?: object): Promise<T>;
  invokeRaw<T = unknown>(cmd: string, body: RawBody, headers: Record<string, string>): Promise<T>;
  invokeBinary(cmd: string, args?: object): Promise<ArrayBuffer>;
  listen(event: string, cb: (payload: unknown) => void): () => void;
}

export function channelOf(bridge: Bridge): Channel {
  return {
    invoke: <T>(cmd: string, args: object = {}) => passFailure(bridge.invoke(cmd, args)) as Promise<T>,
    invokeRaw: <T>(cmd: string, body: RawBody, headers: Record<string, string>) =>
      passFailure(bridge.invokeRaw(cmd, body, headers)) as Promise<T>,
    invokeBinary: (cmd: string, args: object = {}) => passFailure(bridge.invokeBinary(cmd, args)),
    listen: (event, cb) => bridge.listen(event, cb),
  };
}

// Header values of raw bodies: fetch refuses anything outside Latin-1, so names travel URI-encoded.
// The export id is a hexadecimal text and goes as it is.
export function savePathHeaders(path: string): Record<string, string> {
  return { "x-path": encodeURIComponent(path) };
}

export function droppedNameHeaders(name: string): Record<string, string> {
  return { "x-name": encodeURIComponent(name) };
}

export function tenderFileHeaders(exportId: string): Record<string, string> {
  return { "x-export": exportId };
}

/** Several export files in one body: a 4-byte little-endian length, a JSON list of {rel, size} (names in
 *  NFC) of that length, then the files' bytes in the list's order. */
export function tenderFilesBody(files: readonly { rel: string; bytes: Uint8Array }[]): Uint8Array {
  const list = new TextEncoder().encode(JSON.stringify(files.map((f) => ({ rel: f.rel.normalize("NFC"), size: f.bytes.length }))));
  const body = new Uint8Array(4 + list.length + files.reduce((n, f) => n + f.bytes.length, 0));
  new DataView(body.buffer).setUint32(0, list.length, true);
  body.set(list, 4);
  let at = 4 + list.length;
  for (const f of files) {
    body.set(f.bytes, at);
    at += f.bytes.length;
  }
  return body;
}
