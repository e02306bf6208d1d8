// Repairs of XLSX packages that other programs write loosely: prefixed main namespaces,
// odd relationship prefixes, absolute targets, cells without their place, drawings ExcelJS cannot parse.
// Loaded only when a workbook fails to open.
import JSZip from 'jszip';

const MAIN_NS = 'http://schemas.openxmlformats.org/spreadsheetml/2006/main';
const REL_NS = 'http://schemas.openxmlformats.org/officeDocument/2006/relationships';

function escapeRe(s: string): string {
  return s.replace(/[.*+?^${}()|[\]\\]/g, '\\$&');
}

/** The main namespace as the default one, its prefix dropped from every tag. */
export function unprefix(xml: string): string {
  const m = new RegExp(`xmlns:([A-Za-z_][\\w.-]*)\\s*=\\s*["']${escapeRe(MAIN_NS)}["']`).exec(xml);
  if (!m) return xml;
  const p = escapeRe(m[1]);
  let out = xml.replace(new RegExp(`<(/?)${p}:`, 'g'), '<$1');
  out = out.replace(new RegExp(`xmlns:${p}(\\s*=\\s*["']${escapeRe(MAIN_NS)}["'])`), 'xmlns$1');
  // A part that also declared the default namespace now declares it twice; keep one.
  let seen = false;
  out = out.replace(new RegExp(`\\s+xmlns\\s*=\\s*["'][^"']*["']`, 'g'), (d) => {
    if (seen) return '';
    seen = true;
    return d;
  });
  return out;
}

/** The relationships namespace under the prefix "r" that ExcelJS looks for. */
export function relPrefix(xml: string): string {
  const m = new RegExp(`xmlns:([A-Za-z_][\\w.-]*)\\s*=\\s*["']${escapeRe(REL_NS)}["']`).exec(xml);
  if (!m || m[1] === 'r' || /xmlns:r\s*=/.test(xml)) return xml;
  const p = escapeRe(m[1]);
  return xml
    .replace(new RegExp(`(\\s)${p}:([\\w.-]+\\s*=)`, 'g'), '$1r:$2')
    .replace(new RegExp(`xmlns:${p}(\\s*=)`), 'xmlns:r$1');
}

/** Absolute relationship targets made relative to the folder owning the relationship part. */
export function relativizeRels(xml: string, partPath: string): string {
  const owner = partPath.replace(/^\/+/, '').split('/');
  owner.pop(); // file name
  if (owner[owner.length - 1] === '_rels') owner.pop();
  return xml.replace(/(\bTarget\s*=\s*)(["'])\/([^"']*)\2/g, (_all, lead: string, q: string, target: string) => {
    const t = target.split('/');
    let i = 0;
    while (i < owner.length && i < t.length - 1 && owner[i] === t[i]) i++;
    const rel = [...owner.slice(i).map(() => '..'), ...t.slice(i)].join('/');
    return `${lead}${q}${rel}${q}`;
  });
}

const letters = (n: number): string => (n <= 0 ? '' : letters(Math.floor((n - 1) / 26)) + String.fromCharCode(65 + ((n - 1) % 26)));
const colOf = (ref: string): number => {
  let n = 0;
  for (const ch of /^[A-Z]+/i.exec(ref)?.[0].toUpperCase() ?? '') n = n * 26 + ch.charCodeAt(0) - 64;
  return n;
};

/** Rows and cells without their optional `r` take the place after the one before them. */
export function placeCells(xml: string): string {
  const start = xml.search(/<sheetData\b/);
  if (start < 0) return xml;
  const end = xml.indexOf('</sheetData>', start);
  const body = xml.slice(start, end < 0 ? xml.length : end);
  let row = 0;
  let col = 0;
  const placed = body.replace(/<(row|c)\b([^>]*?)(\/?)>/g, (tag, name: string, attrs: string, close: string) => {
    const r = /\sr\s*=\s*["']([^"']*)["']/.exec(attrs);
    if (name === 'row') {
      row = r && /^\d+$/.test(r[1]) ? Number(r[1]) : row + 1;
      col = 0;
      return r ? tag : `<row r="${row}"${attrs}${close}>`;
    }
    col = r ? colOf(r[1]) || col + 1 : col + 1;
    return r ? tag : `<c r="${letters(col)}${row}"${attrs}${close}>`;
  });
  return xml.slice(0, start) + placed + (end < 0 ? '' : xml.slice(end));
}

async function rewrite(zip: JSZip): Promise<void> {
  const names = Object.keys(zip.files).filter((n) => !zip.files[n].dir && /\.(xml|rels)$/i.test(n));
  for (const name of names) {
    let text = await zip.file(name)!.async('string');
    if (text.charCodeAt(0) === 0xfeff) text = text.slice(1);
    text = /\.rels$/i.test(name) ? relativizeRels(text, name) : relPrefix(unprefix(text));
    if (/^xl\/worksheets\/[^/]+\.xml$/i.test(name)) text = placeCells(text);
    zip.file(name, text);
  }
}

async function pack(zip: JSZip): Promise<Uint8Array> {
  return zip.generateAsync({ type: 'uint8array', compression: 'DEFLATE' });
}

export async function normalizeXlsx(bytes: Uint8Array): Promise<Uint8Array> {
  const zip = await JSZip.loadAsync(bytes);
  await rewrite(zip);
  return pack(zip);
}

export async function stripDrawings(bytes: Uint8Array): Promise<Uint8Array> {
  const zip = await JSZip.loadAsync(bytes);
  await rewrite(zip);
  for (const name of Object.keys(zip.files)) {
    const f = zip.files[name];
    if (f.dir) continue;
    if (/^xl\/drawings\//i.test(name)) {
      zip.remove(name);
      continue;
    } else if (/^xl\/worksheets\/_rels\/[^/]+\.rels$/i.test(name)) {
      const text = await f.async('string');
      zip.file(name, text.replace(/<Relationship\b[^>]*\bType\s*=\s*["'][^"']*\/drawing["'][^>]*?(?:\/>|>\s*<\/Relationship>)/g, ''));
    } else if (/^xl\/worksheets\/[^/]+\.xml$/i.test(name)) {
      const text = await f.async('string');
      zip.file(name, text.replace(/<(?:[\w.-]+:)?drawing\b[^>]*?(?:\/>|>[\s\S]*?<\/(?:[\w.-]+:)?drawing>)/g, ''));
    }
  }
  for (const name of Object.keys(zip.files)) if (/^xl\/drawings\//i.test(name)) zip.remove(name);
  return pack(zip);
}
