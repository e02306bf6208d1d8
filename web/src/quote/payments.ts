// The payment schedule of a quotation: the project's own rows, else the template's.

import { roundMoney } from "../pricing/money";
import { paymentRows, type PaymentRow } from "./template";

export interface PaymentLine extends PaymentRow {
  amount: number;
}

export interface PaymentSchedule {
  rows: PaymentLine[];
  pctSum: number;
  amountSum: number;
}

export function paymentSchedule(own: unknown, fromTemplate: readonly PaymentRow[], grandTotal: number): PaymentSchedule {
  const mine = paymentRows(own);
  const base = (mine.length ? mine : [...fromTemplate]).filter((r) => r.label.trim() !== "" || r.pct !== 0);
  const rows = base.map((r) => ({ ...r, amount: roundMoney((grandTotal * r.pct) / 100) }));
  const pctSum = rows.reduce((a, r) => a + r.pct, 0);
  // When the shares make the whole, the last one takes what rounding left over.
  if (rows.length && Math.abs(pctSum - 100) <= 1e-9) {
    const others = rows.slice(0, -1).reduce((a, r) => a + r.amount, 0);
    rows[rows.length - 1].amount = roundMoney(grandTotal - others);
  }
  return { rows, pctSum, amountSum: roundMoney(rows.reduce((a, r) => a + r.amount, 0)) };
}
