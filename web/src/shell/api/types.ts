// The page object through which every screen reaches the native side, and the shapes it answers.

export interface AppInfo {
  version: string;
  api_base: string;
  mock_server: boolean;
  google_login: boolean;
}

export interface FileEntry {
  path: string;
  name: string;
  rel?: string;
  size?: number;
  mtime?: number;
}

export interface DroppedEntry {
  path: string;
  name: string;
  size: number;
  mtime: number;
}

export interface PickedFolder {
  root: string;
  files: Array<{ path: string; rel: string; name: string }>;
}

// The folder listing of a linked project folder, its files mapped to file entries.
export interface FolderListing {
  id: string;
  name: string;
  display: string;
  files: FileEntry[];
  [more: string]: unknown;
}

export interface RecentEntry {
  path: string;
  name: string;
  modified: number;
  size: number;
}

export interface ReleaseStatus {
  current: string;
  latest: string | null;
  min_supported: string | null;
  notes_ar: string;
  notes_en: string | null;
  released_at: string | null;
  update_available: boolean;
  unsupported: boolean;
  download_ready: boolean;
}

export interface ProfileSwitch {
  migrated: boolean;
  has_data: boolean;
}

// A file the page holds: a picked or dropped entry, possibly without a native path.
export interface FileRef {
  path?: string;
  name: string;
  rel?: string;
}

// A browser File as dropped on the window (the subset the layer reads).
export interface DroppedFile {
  name: string;
  size: number;
  lastModified: number;
  arrayBuffer(): Promise<ArrayBuffer>;
}

export interface CancelFlag {
  cancelled: boolean;
}

export type Json = unknown;

export interface Api {
  mock: boolean;

  info(): Promise<AppInfo>;
  openTerms(): Promise<null>;

  checkUpdate(): Promise<ReleaseStatus>;
  downloadUpdate(onProgress: (done: number, total: number | null) => void): Promise<string>;
  cancelUpdate(): Promise<null>;
  applyUpdate(): Promise<null>;
  updateResult(): Promise<string | null>;

  status(): Promise<Json>;
  login(): Promise<Json>;
  loginGoogle(): Promise<Json>;
  cancelLogin(): Promise<null>;
  loginResume(): Promise<Json>;
  logout(): Promise<null>;
  devicesList(): Promise<Json>;
  deviceRemove(id: string): Promise<void>;

  me(): Promise<Json>;
  termsText(): Promise<Json>;
  tickets(): Promise<Json>;
  classes(): Promise<Json>;
  ticketRead(id: string): Promise<void>;
  ticketReply(id: string, message: string, lang: string): Promise<void>;

  feedback(body: Json): Promise<Json>;
  assistant(body: Json): Promise<Json>;
  structure(body: Json): Promise<Json>;
  titles(body: Json): Promise<Json>;
  renderRead(body: Json): Promise<Json>;
  termsAccept(version: Json): Promise<Json>;
  classify(body: Json): Promise<Json>;
  extractPrices(body: Json): Promise<Json>;
  nameSymbols(body: Json): Promise<Json>;
  roomsRead(body: Json): Promise<Json>;
  symbolsRead(body: Json): Promise<Json>;
  aiTakeoff(body: Json): Promise<Json>;
  takeoffReview(body: Json): Promise<Json>;
  extractParties(body: Json): Promise<Json>;
  restructure(body: Json): Promise<Json>;
  libraryMatch(body: Json): Promise<MatchAnswer>;
  estimateMarket(body: Json): Promise<MatchAnswer>;

  setProfile(key: string): Promise<ProfileSwitch>;
  adoptGuest(key: string): Promise<boolean>;

  recents: {
    add(entry: { path?: string } | null | undefined, list?: string | null): Promise<void>;
    list(list?: string | null): Promise<RecentEntry[]>;
    open(path: string, list?: string | null): Promise<FileEntry>;
    remove(path: string, list?: string | null): Promise<void>;
  };

  pickFiles(): Promise<FileEntry[]>;
  pickProject(): Promise<FileEntry | null>;
  pickFolder(): Promise<PickedFolder | null>;
  readBytes(file: FileRef): Promise<Uint8Array>;
  fromDrop(files: ArrayLike<DroppedFile>): Promise<DroppedEntry[]>;
  droppedCleanup(keep: string[]): Promise<[number, number]>;
  systemFont(): Promise<Uint8Array | null>;
  dwgConverter(): Promise<string | null>;
  dwgToDxf(file: FileRef): Promise<FileEntry>;
  readText(file: FileRef): Promise<string>;

  takeoffs: {
    load(key: string): Promise<string | null>;
    save(key: string, json: string): Promise<null>;
    list(): Promise<string[]>;
    trash(keys: string[]): Promise<number>;
    backupSave(key: string, at: number, n: number, json: string): Promise<null>;
    backupList(key: string): Promise<Array<[number, number]>>;
    backupLoad(key: string, at: number): Promise<string | null>;
  };

  folderLink(): Promise<FolderListing | null>;
  folderOpen(id: string): Promise<FolderListing | null>;

  // Analysis jobs. Results are the service's raw answers until the analysis result model is in place
  // (see analysis.ts, `AnalysisResults`).
  analyze(kind: string, body: Json, progress?: (line: string) => void, cancel?: CancelFlag): Promise<Json>;
  takeoffStart(body: Json): Promise<string>;
  takeoffStatus(id: string): Promise<Json>;
  takeoffAction(id: string, action: "retry" | "cancel"): Promise<void>;
  boqReadStart(body: Json): Promise<string>;
  boqReadStatus(id: string): Promise<Json>;
  boqReadCancel(id: string): Promise<void>;
}

// Library match and market estimate answers after the shared normaliser: always an `items` array.
export interface MatchAnswer {
  items: unknown[];
  [more: string]: unknown;
}
