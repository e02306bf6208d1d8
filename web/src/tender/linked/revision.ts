// The revision a client's file name says it is: "BOQ rev3", "R2", "Version B", "التعديل الثاني" is
// not read, but "نسخة 2" and "معدل" are.
import { asciiDigits } from "../../data/text";

const LATIN = /(?<![a-z])(revision|version|rev|ver|v|r)[\s._-]*(\d{1,3}|[a-z])(?![a-z\d])/g;
const ARABIC = /(?<![\p{L}])(?:ال)?(?:تعديل|نسخة|نسخه|مراجعة|مراجعه|إصدار|اصدار)(?![\p{L}])(?:[\s._-]*رقم)?(?:[\s._-]*(\d{1,3}))?/gu;
const AMENDED = /(?<![\p{L}])معدلة?(?![\p{L}])/u;

export function revisionOf(fileName: string): number | null {
  const stem = asciiDigits(fileName.normalize("NFC")).replace(/\.[A-Za-z0-9]{1,5}$/, "").toLowerCase();
  let found: number | null = null;
  for (const m of stem.matchAll(LATIN)) {
    if (/^\d+$/.test(m[2])) found = Number(m[2]);
    else if (m[1].startsWith("rev") || m[1].startsWith("ver")) found = m[2].charCodeAt(0) - 96;
  }
  if (found !== null) return found;
  const plain = stem.replace(/[\u064B-\u065F\u0670\u0640]/g, "");
  for (const m of plain.matchAll(ARABIC)) found = m[1] ? Number(m[1]) : 1;
  if (found !== null) return found;
  return AMENDED.test(plain) ? 1 : null;
}
