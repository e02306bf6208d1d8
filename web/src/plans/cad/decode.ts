// Drawing bytes to text: UTF-8 when valid, else the code page the DXF header names.

const MARK_SPAN = 65_536;

function codePageLabel(head: string): string {
  const at = head.indexOf("$DWGCODEPAGE");
  if (at < 0) return "windows-1252";
  // The value is the line after the group code 3 that follows the marker.
  const m = /^[^\n]*\n\s*3\s*\r?\n([^\r\n]*)/.exec(head.slice(at));
  if (!m) return "windows-1252";
  const value = m[1].trim();
  if (/utf/i.test(value)) return "utf-8";
  const num = /(\d{3,4})$/.exec(value);
  if (!num) return "windows-1252";
  const n = Number(num[1]);
  if (n >= 1250 && n <= 1258) return `windows-${n}`;
  const named: Record<number, string> = { 932: "shift_jis", 936: "gbk", 949: "euc-kr", 950: "big5", 874: "windows-874" };
  return named[n] ?? "windows-1252";
}

export function decode(bytes: Uint8Array | ArrayBuffer): string {
  const data = bytes instanceof Uint8Array ? bytes : new Uint8Array(bytes);
  try {
    return new TextDecoder("utf-8", { fatal: true }).decode(data);
  } catch {
    // not UTF-8: fall through to the header's code page
  }
  const head = new TextDecoder("latin1").decode(data.subarray(0, MARK_SPAN));
  const label = codePageLabel(head);
  try {
    return new TextDecoder(label).decode(data);
  } catch {
    return new TextDecoder("windows-1252").decode(data);
  }
}
