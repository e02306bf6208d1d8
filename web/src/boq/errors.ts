// Failures of reading an outside bill, already worded for the estimator.

export interface ReadFailure {
  code: string;
  message: string;
}

export const MSG_BAD_FORMAT = 'صيغة غير مدعومة. استخدم ملف Excel (xlsx أو xls) أو csv.';
export const MSG_PASSWORD = 'الملف محمي بكلمة مرور. افتحه في Excel وأزل كلمة المرور ثم احفظه وجرّب مرة أخرى.';
export const MSG_UNREADABLE = 'تعذّرت قراءة ملف Excel. افتحه في Excel واحفظه باسم جديد بصيغة xlsx ثم جرّب مرة أخرى.';
export const MSG_NO_ROWS = 'لا يحتوي الملف على أي صفوف للقراءة.';

export function failure(code: string, message: string): ReadFailure {
  return { code, message };
}

export function isReadFailure(e: unknown): e is ReadFailure {
  return typeof e === 'object' && e !== null && typeof (e as ReadFailure).code === 'string' && typeof (e as ReadFailure).message === 'string';
}

/** Size limits for outside files, checked before anything is inflated. */
export const LIMITS = {
  /** Bytes of a spreadsheet or CSV file. */
  fileBytes: 100 * 1024 * 1024,
  /** Sum of the declared unpacked sizes of an XLSX package. */
  unpackedBytes: 600 * 1024 * 1024,
  /** Entries of an XLSX package. */
  entries: 20_000,
  /** Bytes the XML parts of a package really unpack to: the spreadsheet libraries hold about ten times as much. */
  xmlBytes: 160 * 1024 * 1024,
  /** Cells of all the sheets of a workbook. */
  cells: 2_000_000,
  /** Milliseconds a bill may take to read before the reading is stopped. */
  readMs: 120_000,
};

export const MSG_TOO_MANY_CELLS = 'في الملف أكثر من {n} خانة، وهذا أكبر مما يُقرأ. احذف الأوراق التي لا تلزم أو قسّم الملف ثم جرّب مرة أخرى.';
export const MSG_READ_TIMEOUT = 'استغرقت قراءة الملف أكثر من {n} ثانية فأُوقفت. احفظه في Excel باسم جديد أو قسّمه ثم جرّب مرة أخرى.';
export const MSG_READ_CANCELLED = 'أُلغيت قراءة الملف.';

export function unpackedTooLarge(mb: number): ReadFailure {
  return failure('too_large', `محتوى الملف بعد فك الضغط أكبر من الحد المسموح (${mb} ميغابايت).`);
}

export function tooLarge(mb: number): ReadFailure {
  return failure('too_large', `الملف أكبر من الحد المسموح (${mb} ميغابايت). قسّمه إلى ملفات أصغر وجرّب مرة أخرى.`);
}
