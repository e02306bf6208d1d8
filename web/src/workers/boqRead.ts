// What the bill-reading worker does with one request; kept apart from the worker's
// message plumbing so it can be tested directly.
import { isReadFailure, type ReadFailure } from '../boq/errors';
import { readTables, type SheetTable } from '../boq/spreadsheet';

export interface BoqReadRequest {
  id: number;
  name: string;
  bytes: Uint8Array;
  columns?: number;
}
export type BoqReadAnswer =
  | { id: number; ok: true; sheets: SheetTable[]; hidden?: string[] }
  | { id: number; ok: false; error: ReadFailure };

export async function handleBoqRead(req: BoqReadRequest): Promise<BoqReadAnswer> {
  try {
    // Bytes may come from another realm (a test's window), where instanceof fails.
    if (typeof req?.name !== 'string' || !ArrayBuffer.isView(req.bytes) || Object.prototype.toString.call(req.bytes) !== '[object Uint8Array]') throw new TypeError('bad request');
    const read = await readTables({ name: req.name, bytes: req.bytes, ...(typeof req.columns === 'number' ? { columns: req.columns } : {}) });
    return { id: req.id, ok: true, sheets: read.sheets, ...(read.hidden.length ? { hidden: read.hidden } : {}) };
  } catch (e) {
    const error: ReadFailure = isReadFailure(e)
      ? { code: e.code, message: e.message }
      : { code: 'xlsx_unreadable', message: 'تعذّرت قراءة الملف. افتحه في Excel واحفظه باسم جديد بصيغة xlsx ثم جرّب مرة أخرى.' };
    return { id: req?.id ?? -1, ok: false, error };
  }
}
