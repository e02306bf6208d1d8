// Where the requests for quotation and their replies plug into the split screen. The screen works on
// its own with its request workbooks; a module that builds the full requests (their reconciliation
// workbook and the sent record) sets these at start.
import type { TenderDoc } from "../store";
import type { ExportFile } from "./exportWrite";
import type { ExportOptions, SplitModel } from "./model";

export interface ExportHooks {
  /** Replaces the screen's own request workbooks. */
  requestFiles?: (doc: TenderDoc, model: SplitModel, opts: ExportOptions, progress?: (n: number, m: number) => void) => Promise<ExportFile[]>;
  /** An extra file of the export (a reconciliation workbook), given the drawings copied per package. */
  reconciliation?: (doc: TenderDoc, model: SplitModel, opts: ExportOptions, copied: ReadonlyMap<string, string[]>) => Promise<ExportFile | null>;
  /** The tender after a successful export, with its sent record. */
  recordSent?: (doc: TenderDoc, model: SplitModel, written: readonly string[]) => TenderDoc;
}

export const exportHooks: ExportHooks = {};

export function setExportHooks(next: Partial<ExportHooks>): void {
  Object.assign(exportHooks, next);
}
