// Bill reading benchmarks, each against its floor measured in the same run:
// - readSpreadsheet + autoRead of a 20,000 x 40 XLSX against ExcelJS loading it bare (goal <= 1.3x),
//   with the peak memory of each;
// - re-assignment of 20,000 rows after a learned-map change against a warm full pass (goal <= 0.2x).
import ExcelJS from "exceljs";
import { expect, it } from "vitest";
import { applyLearned, assignTrades, learnedKey, reassignLearned, type LearnedChange } from "../src/boq/assign";
import { autoRead } from "../src/boq/columns";
import { tenderOf, type BoqRow } from "../src/boq/model";
import { readSpreadsheet } from "../src/boq/spreadsheet";
import { effectiveTrades } from "../src/boq/trades";
import { bigWorkbook, DESCRIPTIONS } from "./boqWorkbook";
import { verdict } from "./goal";

const ms = (t0: number) => performance.now() - t0;
const MiB = (b: number) => (b / 1048576).toFixed(0);

function peakDuring<T>(f: () => Promise<T>): Promise<{ value: T; ms: number; peak: number }> {
  global.gc?.();
  const base = process.memoryUsage().rss;
  let peak = base;
  const timer = setInterval(() => (peak = Math.max(peak, process.memoryUsage().rss)), 5);
  const t0 = performance.now();
  return f().then((value) => {
    const t = ms(t0);
    clearInterval(timer);
    peak = Math.max(peak, process.memoryUsage().rss);
    return { value, ms: t, peak: peak - base };
  });
}

it("reads a 20,000 x 40 XLSX within 1.3x of ExcelJS alone", async () => {
  const bytes = await bigWorkbook(20_000, 40);
  // Warm both paths once (module load, JIT).
  await new ExcelJS.Workbook().xlsx.load(bytes.slice().buffer);
  await readSpreadsheet({ name: "b.xlsx", bytes });
  const bare: number[] = [];
  const ours: number[] = [];
  let barePeak = 0;
  let oursPeak = 0;
  let rowsRead = 0;
  for (let i = 0; i < 3; i++) {
    const b = await peakDuring(() => new ExcelJS.Workbook().xlsx.load(bytes.slice().buffer));
    bare.push(b.ms);
    barePeak = Math.max(barePeak, b.peak);
    const o = await peakDuring(async () => {
      const sheets = await readSpreadsheet({ name: "b.xlsx", bytes });
      const guess = autoRead(sheets[0].rows);
      return { sheets, guess };
    });
    ours.push(o.ms);
    oursPeak = Math.max(oursPeak, o.peak);
    rowsRead = o.value.sheets[0].rows.length;
    expect(o.value.guess.cols).toMatchObject({ name: 1, unit: 2, qty: 3, price: 4, total: 5 });
  }
  const med = (xs: number[]) => [...xs].sort((a, b) => a - b)[1];
  const ratio = med(ours) / med(bare);
  console.log(
    `boq xlsx 20000x40 (${MiB(bytes.length)} MiB): ExcelJS load ${med(bare).toFixed(0)} ms, peak +${MiB(barePeak)} MiB; ` +
      `readSpreadsheet+autoRead ${med(ours).toFixed(0)} ms, peak +${MiB(oursPeak)} MiB; ratio ${ratio.toFixed(2)} (goal <= 1.3): ${verdict(ratio <= 1.3)}`,
  );
  expect(rowsRead).toBe(20_001);
  expect(ratio).toBeLessThanOrEqual(1.3);
});

it("re-assigns 20,000 rows after a learned change within 0.2x of a warm full pass", () => {
  const trades = effectiveTrades();
  const rows: BoqRow[] = [];
  for (let h = 0; h < 20; h++) rows.push({ id: `h${h}`, text: h % 2 ? "أعمال التشطيبات" : "Section works", isHeading: true, level: 1 });
  for (let r = 0; r < 20_000; r++) {
    // 400 wordings of each description: a learned key then stands for 50 repeated rows.
    const v = r % 400;
    const variant = "بتثجحخدرزسشصطعغفقكلمنهوي"[v % 24] + "ابتثجحخدرزسشصطعغفقكلمنهوي"[Math.floor(v / 24)] + "ر";
    rows.push({ id: `r${r}`, text: `${DESCRIPTIONS[r % DESCRIPTIONS.length]} ${variant} ${r}`, parents: [`h${r % 20}`], sheet: "الكميات" });
  }
  const tender = tenderOf(rows);
  const first = assignTrades(tender, { trades });
  const changes: LearnedChange[] = [{ key: learnedKey(rows[30].text), trade: "steel" }];
  const learned = applyLearned(new Map(), changes)!;
  assignTrades(tender, { trades, learned }); // warm
  const fullT: number[] = [];
  const incT: number[] = [];
  let full = first;
  let inc = first;
  for (let i = 0; i < 5; i++) {
    let t0 = performance.now();
    full = assignTrades(tender, { trades, learned });
    fullT.push(ms(t0));
    t0 = performance.now();
    inc = reassignLearned(tender, first.assign, { trades, learned }, changes);
    incT.push(ms(t0));
  }
  expect(inc.assign).toEqual(full.assign);
  const med = (xs: number[]) => [...xs].sort((a, b) => a - b)[2];
  const ratio = med(incT) / med(fullT);
  console.log(`boq trades 20000 rows: warm full pass ${med(fullT).toFixed(0)} ms; learned re-assignment ${med(incT).toFixed(0)} ms; ratio ${ratio.toFixed(3)} (goal <= 0.2): ${verdict(ratio <= 0.2)}`);
  expect(ratio).toBeLessThanOrEqual(0.2);
});
