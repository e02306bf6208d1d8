// Comma-, semicolon- or tab-separated bills, as Excel and older Arabic systems write them.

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

// The record with the most separators among the first ones decides, so a title line
// ("مشروع فيلا, الرياض") does not force its separator on the table below it. Separators inside
// quotes are not counted: a semicolon bill whose descriptions hold commas stays a semicolon bill.
function chooseSeparator(s: string): string {
  let best = { semi: 0, comma: 0, tab: 0 };
  let cur = { semi: 0, comma: 0, tab: 0 };
  let quoted = false;
  let atStart = true;
  let records = 0;
  const end = () => {
    if (cur.semi + cur.comma + cur.tab > best.semi + best.comma + best.tab) best = cur;
    cur = { semi: 0, comma: 0, tab: 0 };
    records++;
  };
  for (let i = 0; i < s.length && records < 20; i++) {
    const c = s[i];
    if (quoted) {
      if (c === '"') {
        if (s[i + 1] === '"') i++;
        else quoted = false;
      }
      continue;
    }
    if (c === '"' && atStart) {
      quoted = true;
      atStart = false;
    } else if (c === ';' || c === ',' || c === '\t') {
      if (c === ';') cur.semi++;
      else if (c === ',') cur.comma++;
      else cur.tab++;
      atStart = true;
    } else if (c === '\n' || c === '\r') {
      end();
      atStart = true;
    } else if (atStart && c !== ' ' && c !== '\t') atStart = false;
  }
  end();
  // Tab-separated text is what "Unicode text" exports write.
  if (best.tab > best.semi && best.tab > best.comma) return '\t';
  return best.semi > best.comma ? ';' : ',';
}

/** Text of a CSV file: UTF-16 by its byte-order mark, UTF-8 when it decodes cleanly, else the Arabic Windows code page. */
export function decodeCsv(bytes: Uint8Array): string {
  // "Unicode text" from a spreadsheet program is UTF-16 with its byte-order mark.
  if (bytes.length >= 2 && bytes[0] === 0xff && bytes[1] === 0xfe) return new TextDecoder('utf-16le').decode(bytes.subarray(2));
  if (bytes.length >= 2 && bytes[0] === 0xfe && bytes[1] === 0xff) return new TextDecoder('utf-16be').decode(bytes.subarray(2));
  const utf8 = new TextDecoder('utf-8').decode(bytes);
  if (!utf8.includes('\uFFFD')) return utf8;
  try {
    return new TextDecoder('windows-1256').decode(bytes);
  } catch {
    return utf8;
  }
}
