// Comma- or semicolon-separated bills, as Excel and older Arabic systems write them.

/** Rows of a CSV text. A quote opens a field only at the field's start, so `4" pipe` stays text. */
export function parseCSV(text: string): string[][] {
  let s = String(text ?? '');
  if (s.charCodeAt(0) === 0xfeff) s = s.slice(1);
  const sep = chooseSeparator(s);
  const rows: string[][] = [];
  let row: string[] = [];
  let field = '';
  let quoted = false;
  let atStart = true;
  const endField = () => {
    row.push(field.trim());
    field = '';
    atStart = true;
  };
  const endRow = () => {
    endField();
    if (row.some((f) => f !== '')) rows.push(row);
    row = [];
  };
  for (let i = 0; i < s.length; i++) {
    const c = s[i];
    if (quoted) {
      if (c === '"') {
        if (s[i + 1] === '"') {
          field += '"';
          i++;
        } else quoted = false;
      } else field += c;
      continue;
    }
    if (c === '"' && atStart) {
      quoted = true;
      atStart = false;
      field = '';
    } else if (c === sep) endField();
    else if (c === '\n') endRow();
    else if (c === '\r') {
      if (s[i + 1] === '\n') i++;
      endRow();
    } else {
      field += c;
      // Leading blanks before a quote still count as the field's start.
      if (atStart && c !== ' ' && c !== '\t') atStart = false;
    }
  }
  if (field !== '' || row.length > 0) endRow();
  return rows;
}

// The line with the most separators among the first ones decides, so a title line
// ("مشروع فيلا, الرياض") does not force its separator on the table below it.
function chooseSeparator(s: string): string {
  const lines = s.split(/\r\n|\r|\n/, 20);
  let best = { semi: 0, comma: 0 };
  for (const line of lines) {
    const semi = count(line, ';');
    const comma = count(line, ',');
    if (semi + comma > best.semi + best.comma) best = { semi, comma };
  }
  return best.semi > best.comma ? ';' : ',';
}

function count(line: string, ch: string): number {
  let n = 0;
  for (const c of line) if (c === ch) n++;
  return n;
}

/** Text of a CSV file: UTF-8 when it decodes cleanly, else the Arabic Windows code page. */
export function decodeCsv(bytes: Uint8Array): string {
  const utf8 = new TextDecoder('utf-8').decode(bytes);
  if (!utf8.includes('\uFFFD')) return utf8;
  try {
    return new TextDecoder('windows-1256').decode(bytes);
  } catch {
    return utf8;
  }
}
