// The rows and headings that trade and scope recognition read. The tender fills these from
// its own bill; only what recognition needs is named here.
import type { ScopeFields, ScopeKind } from './scope';

export interface TradeAssignment extends ScopeFields {
  trade: string | null;
  /** "rule" when automatic, else the user's mark. */
  src: string;
  conf: string;
  rule?: string;
  heading?: string;
  conflict?: string[];
}

export interface BoqRow {
  id: string;
  text: string;
  /** The item code as the bill writes it. */
  code?: string;
  /** The spec reference column. */
  spec?: string;
  isHeading?: boolean;
  /** A heading standing for a whole sheet. */
  sheetHeading?: boolean;
  level?: number;
  /** Heading row ids, nearest first. */
  parents?: readonly string[];
  sheet?: string;
  /** Rows this row refers back to ("as above"). */
  refs?: readonly string[];
  /** Texts of the notes this row refers to. */
  notes?: readonly string[];
  userScope?: ScopeKind;
  /** A heading's trade as the user set it (null: none). */
  userTrade?: string | null;
  assign?: TradeAssignment;
}

export interface BoqTender {
  rows: readonly BoqRow[];
  byId: ReadonlyMap<string, BoqRow>;
  numbering?: string;
}

export function tenderOf(rows: readonly BoqRow[], numbering?: string): BoqTender {
  return { rows, byId: new Map(rows.map((r) => [r.id, r])), numbering };
}
