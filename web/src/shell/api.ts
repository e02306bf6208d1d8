// The desktop API layer: the one place through which the page reaches the native side.
// At load it picks the implementation once: the desktop channel when the host injected its bridge,
// else the browser preview that answers from sample data.
import { createApi } from "./api/methods";
import { createPreviewChannel } from "./api/preview";
import { channelOf, findBridge, onServiceUnreachable, savePathHeaders, tenderFileHeaders, tenderFilesBody, type Channel, type RawBody } from "./api/transport";
import type { AnalysisResults } from "./api/results";
import type { Api } from "./api/types";

const bridge = findBridge();

// Modules outside `api` (the company store, the save service, the translation runtime, the tender
// export) invoke their commands through this same channel, with the same failure rules.
export const channel: Channel = bridge ? channelOf(bridge) : createPreviewChannel();
export const isDesktop = bridge !== null;

// The analysis result model (manifests, the providers' merge) is loaded with the first analysis answer.
const model = () => import("./api/analysisResults").then((m) => m.analysisModelResults);
const modelResults: AnalysisResults = {
  result: async (answer) => (await model()).result(answer),
  takeoffStatus: async (answer) => (await model()).takeoffStatus(answer),
  boqRead: async (answer) => (await model()).boqRead(answer),
};

export const api: Api = createApi(channel, { mock: !isDesktop, results: modelResults });

// Native-to-page events ("brs-open", "update-progress"); answers the function that stops listening.
export const listen = (event: string, cb: (payload: unknown) => void): (() => void) => channel.listen(event, cb);

// Raw-body commands outside `api`: file bytes with their names in request headers.
export const raw = {
  saveFile: (path: string, bytes: RawBody) => channel.invokeRaw<null>("save_file", bytes, savePathHeaders(path)),
  /** Writes the files in order into the open export; a failure's `details.written` lists what was written. */
  tenderWriteFiles: (exportId: string, files: readonly { rel: string; bytes: Uint8Array }[]) =>
    channel.invokeRaw<{ written: string[] }>("tender_write_files", tenderFilesBody(files), tenderFileHeaders(exportId)),
};

export { onServiceUnreachable };
export { errorCode, errorMessage, errorRef, setErrorTranslation } from "./errors";
export type { ErrorTranslation, Language, PageFailure } from "./errors";
export { lastAnalyzeResponse, lastSentBody } from "./api/diagnostics";
export { analysisResults } from "./api/results";
export type { BoqRead, BoqReadRow, TakeoffStatus, TakeoffStage, TakeoffJob } from "./api/analysisResults";
export type { AnalysisResults } from "./api/results";
export type * from "./api/types";
