// The portable project file as the rest of the page uses it, over the company store, the desktop
// API layer, the save service and the dialogs; the shell's menu gets its open and save actions here.
import { importPrices, saveParty, saveProject, saveResource } from "../data/actions";
import * as store from "../data/store";
import { api, isDesktop, raw } from "../shell/api";
import { ask, inform } from "../shell/dialogs";
import { safeName, SAVED_EVENT, saveBytesAt, type SavedDetail } from "../shell/save";
import { takeoffMigration } from "../takeoff/migration";
import type { ProjectFileDeps } from "./projectFile";

export { fileGuidance, guidanceText } from "./fileErrors";
export type { FileGuidance, FileKind } from "./fileErrors";
export { FileErrorView } from "./FileErrorView";
export { openProjectFile, readProjectFile, rememberedPath, saveProjectFile } from "./projectFile";
export { PROJECT_DICTIONARY } from "./dictionary";

export function companyProjectFileDeps(): ProjectFileDeps {
  return {
    desktop: isDesktop,
    db: store.current,
    takeoffs: api.takeoffs,
    recents: api.recents,
    readBytes: api.readBytes,
    pickProject: api.pickProject,
    saveFile: raw.saveFile,
    saveBytesAt,
    announce: (detail) => window.dispatchEvent(new CustomEvent<SavedDetail>(SAVED_EVENT, { detail })),
    ask,
    inform,
    migration: takeoffMigration,
    saveProject,
    saveParty,
    addItems: (items) => importPrices(items, []),
    saveResource,
    safeName,
  };
}
