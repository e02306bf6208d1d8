// Two shared text helpers: the escaped size of a request body, and the decoder of drawing texts.

// Upper bound of the length of the value's JSON as the service receives it ("/" escaped, and every
// non-ASCII code unit as \uXXXX).
export function jsonSize(value: unknown): number {
  const text = JSON.stringify(value);
  if (text === undefined) return 0;
  let n = 0;
  for (let i = 0; i < text.length; i++) {
    const c = text.charCodeAt(i);
    n += c === 0x2f ? 2 : c < 0x80 ? 1 : 6;
  }
  return n;
}

const SCAN_BYTES = 65_536;

// The value of the header's $DWGCODEPAGE (the line after its group code 3), or null.
function codePageValue(head: string): string | null {
  const at = head.indexOf("$DWGCODEPAGE");
  if (at < 0) return null;
  const m = /^[^\n]*\n[ \t]*3[ \t]*\r?\n([^\r\n]*)/.exec(head.slice(at));
  return m ? m[1].trim() : null;
}

// "ANSI_1256" and the like name a Windows code page; "UTF-8" names itself; anything else is 1252.
function decoderName(value: string | null): string {
  if (value === null) return "windows-1252";
  if (/utf/i.test(value)) return "utf-8";
  const m = /^ANSI_(\d+)$/i.exec(value) ?? /(\d{3,4})$/.exec(value);
  const codePage = m ? Number(m[1]) : 1252;
  switch (codePage) {
    case 932: return "shift_jis";
    case 949: return "euc-kr";
    case 936: return "gbk";
    case 950: return "big5";
    default: return `windows-${codePage}`;
  }
}

// UTF-8 when the bytes are valid UTF-8, else the code page the drawing names (Windows-1252 by default).
export function decodeDrawingText(input: Uint8Array | ArrayBuffer): string {
  const bytes = input instanceof Uint8Array ? input : new Uint8Array(input);
  try {
    return new TextDecoder("utf-8", { fatal: true }).decode(bytes);
  } catch {
    // not UTF-8: an older drawing in its code page
  }
  const head = new TextDecoder("latin1").decode(bytes.subarray(0, SCAN_BYTES));
  let decoder: TextDecoder;
  try {
    decoder = new TextDecoder(decoderName(codePageValue(head)));
  } catch {
    decoder = new TextDecoder("windows-1252");
  }
  return decoder.decode(bytes);
}
