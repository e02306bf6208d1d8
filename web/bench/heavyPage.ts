// The page's heavy work measured inside a browser's page, beside its public peer in the same engine: built into
// one script (bench/buildPage.mjs) that the real window (native/bench/window_heavy_bench.cpp) and Chromium
// (bench/heavyChromium.bench.ts) both run, on the inputs of the Node benchmarks (bench/out/inputs.json).
// - DXF to PDF of the 6 MB plan beside the reader's pass over it, the page thread's longest hold while it runs
//   (and on one insert of a 600 x 600 array), with the program's compression workers;
// - the DXF reader against dxf-parser on the 10 and 50 MB plans and on the small and middle drawings of every
//   entity kind, each engine warmed up first on another drawing;
// - vector extraction of an A1 sheet of 500,000 segments against PDF.js getOperatorList, with the program's
//   PDF.js worker, and the longest block of the extraction walk;
// - the IFC reader against web-ifc on the generated model;
// - the bill reader (readSpreadsheet + autoRead) of a 20,000 x 40 XLSX against ExcelJS loading it bare.
import DxfParser from "dxf-parser";
import { forgetDxfModel, parseDxf as readerModel } from "../src/plans/cad/dxfModel";
import { dxf } from "../src/plans/cad/dxf";
import { dxfToPdf } from "../src/plans/dxfpdf/render";
import { hostileDxf } from "../src/plans/testing/hostileDrawings";
import ExcelJS from "exceljs";
import { autoRead } from "../src/boq/columns";
import { readSpreadsheet } from "../src/boq/spreadsheet";
import { ifc } from "../src/plans/cad/ifc";
import { configurePdfAssets, openPdf } from "../src/plans/pdf/document";
import { extractVectors } from "../src/plans/vectors/extract";
import { pageVectors } from "../src/plans/vectors/page";
import { a1Sheet } from "./a1Sheet";
import { bigWorkbook } from "./boqWorkbook";
import { makeBenchIfc } from "./makeBenchIfc";
import { webIfc, webIfcSpaceAreas } from "./webIfcPeer";
import { longestHold, median } from "./pageTiming";

// What the host hands in: a named input's text (binary ones as base64), and the program's asset addresses.
export interface Host {
  input: (name: string) => Promise<string>;
  // the page's asset folder ("/assets/") and the built program's asset names
  assets: Record<string, string>;
  // the parts to run, all when empty
  only?: string[];
  // how the goal lines name the engine
  engine: string;
}

export interface DxfPdfFigures { readerMs: number; renderMs: number; hold: number; holdAt: number; arrayHold: number; segments: number; pages: number; pdfMB: number; workers: number }
export interface ReaderFigures { name: string; mb: number; ours: number; peer: number; oursWarm: number; peerWarm: number; warmFirst: boolean; count: string }
export interface HeavyFigures {
  engine: string;
  dxfPdf?: DxfPdfFigures;
  dxf?: { warmup: { ours: number; peer: number }; files: ReaderFigures[] };
  vectors?: { segments: number; extract: number; ops: number; block: number };
  ifc?: { mb: number; ours: number; peer: number; oursWarm: number; peerWarm: number; spaces: number; peerSpaces: number };
  boq?: { mb: number; ours: number; bare: number; rows: number; columnsFound: boolean };
  errors: Record<string, string>;
  // the workers the page started, by name
  workers: string[];
  // one line per goal, with "met" or "NOT met"
  goals: string[];
  ok: boolean;
}

const bytesOf = (b64: string) => Uint8Array.from(atob(b64), (c) => c.charCodeAt(0));


// Lets the page's timer and the host's messages run between measurements.
const breathe = () => new Promise((r) => setTimeout(r, 20));

async function dxfPdfPart(host: Host): Promise<DxfPdfFigures> {
  const text = await host.input("plan-6mb");
  const font = bytesOf(await host.input("font"));
  const t0 = performance.now();
  readerModel(text);
  const readerMs = performance.now() - t0;
  await breathe();
  let frac = 0, holdAt = 0;
  const t1 = performance.now();
  const { value: r, hold } = await longestHold(() => dxfToPdf(text, font, (f) => (frac = f)), () => (holdAt = frac));
  const renderMs = performance.now() - t1;
  await breathe();
  const array = hostileDxf.array();
  const { hold: arrayHold } = await longestHold(() => dxfToPdf(array, null));
  const cores = navigator.hardwareConcurrency || 2;
  return { readerMs, renderMs, hold, holdAt, arrayHold, segments: r.stats.segments, pages: r.scales.length, pdfMB: r.bytes.length / 1e6,
    workers: typeof Worker === "undefined" ? 0 : Math.max(1, Math.min(3, cores - 1)) };
}

const readOurs = (text: string) => { forgetDxfModel(); return dxf(text).roomsCount; };
const readPeer = (text: string) => (new DxfParser().parseSync(text) as { entities: unknown[] }).entities.length;

function timed(f: () => unknown): { ms: number; value: unknown } {
  const t0 = performance.now();
  const value = f();
  return { ms: performance.now() - t0, value };
}

async function dxfPart(host: Host): Promise<NonNullable<HeavyFigures["dxf"]>> {
  const warm = await host.input("warmup");
  // the engine's warm-up, measured apart: another drawing read first compiles each reader's code
  const warmup = { ours: timed(() => readOurs(warm)).ms, peer: timed(() => readPeer(warm)).ms };
  const files: ReaderFigures[] = [];
  for (const name of ["plan-10mb", "plan-50mb", "small", "middle"]) {
    const raw = await host.input(name);
    // the small and middle inputs are lists of drawings, read one after the other as a user opens them
    const texts = name === "small" || name === "middle" ? (JSON.parse(raw) as string[]) : [raw];
    const mb = texts.reduce((a, t) => a + t.length, 0) / 1e6;
    const ours = () => texts.reduce((a, t) => a + readOurs(t), 0);
    const peer = () => texts.reduce((a, t) => a + readPeer(t), 0);
    const o: number[] = [], p: number[] = [], ow: number[] = [], pw: number[] = [];
    let count = "";
    // three rounds of a first and a second reading each; the best of each
    for (let i = 0; i < 3; i++) {
      await breathe();
      const a = timed(ours);
      count = String(a.value);
      o.push(a.ms);
      ow.push(timed(ours).ms);
      await breathe();
      p.push(timed(peer).ms);
      pw.push(timed(peer).ms);
    }
    files.push({ name, mb, ours: Math.min(...o), peer: Math.min(...p), oursWarm: Math.min(...ow), peerWarm: Math.min(...pw), warmFirst: texts.length > 1, count });
  }
  return { warmup, files };
}

async function medianOf(runs: number, f: () => Promise<number>): Promise<number> {
  const xs: number[] = [];
  for (let i = 0; i < runs; i++) {
    await breathe();
    xs.push(await f());
  }
  return median(xs);
}

// Vector extraction against PDF.js's own getOperatorList, each on a fresh document (the program's PDF.js worker
// parses in both), and the longest stretch of the extraction walk without an event-loop turn.
async function vectorsPart(host: Host): Promise<NonNullable<HeavyFigures["vectors"]>> {
  const base = new URL("./", location.href);
  configurePdfAssets({ workerSrc: new URL(host.assets["pdf.worker"]!, base).href, cMapUrl: new URL("pdfjs/cmaps/", base).href,
    standardFontDataUrl: new URL("pdfjs/standard_fonts/", base).href });
  const bytes = await a1Sheet(500_000);
  const ops = await medianOf(3, async () => {
    const doc = await openPdf(bytes);
    const page = await doc.getPage(1);
    const t0 = performance.now();
    await page.getOperatorList({ intent: "print" });
    const t = performance.now() - t0;
    await doc.destroy();
    return t;
  });
  let segments = 0;
  const extract = await medianOf(3, async () => {
    const doc = await openPdf(bytes);
    const t0 = performance.now();
    segments = (await pageVectors(doc, 1)).segments.length;
    const t = performance.now() - t0;
    await doc.destroy();
    return t;
  });
  const doc = await openPdf(bytes);
  const page = await doc.getPage(1);
  const list = await page.getOperatorList({ intent: "print" });
  const view = page.getViewport({ scale: 1 });
  await breathe();
  const { hold } = await longestHold(() => extractVectors(list, view.transform, view.width, view.height));
  await doc.destroy();
  return { segments, extract, ops, block: hold };
}

// The IFC reader against web-ifc's model and areas. The host serves web-ifc's wasm at the page's own origin
// ("/bench-input/web-ifc.wasm"): the program's page may fetch from nowhere else, blob addresses included.
async function ifcPart(): Promise<NonNullable<HeavyFigures["ifc"]>> {
  const wasm = new URL("/bench-input/web-ifc.wasm", location.href).href;
  await webIfc(() => wasm, true);
  const text = makeBenchIfc(4000, 6);
  const bytes = new TextEncoder().encode(text);
  const o: number[] = [], p: number[] = [], ow: number[] = [], pw: number[] = [];
  let spaces = 0, peerSpaces = 0;
  for (let i = 0; i < 3; i++) {
    await breathe();
    let t0 = performance.now();
    spaces = ifc(text).roomsCount;
    o.push(performance.now() - t0);
    t0 = performance.now();
    ifc(text);
    ow.push(performance.now() - t0);
    await breathe();
    t0 = performance.now();
    peerSpaces = (await webIfcSpaceAreas(bytes)).areas.size;
    p.push(performance.now() - t0);
    t0 = performance.now();
    await webIfcSpaceAreas(bytes);
    pw.push(performance.now() - t0);
  }
  return { mb: bytes.length / 1e6, ours: Math.min(...o), peer: Math.min(...p), oursWarm: Math.min(...ow), peerWarm: Math.min(...pw), spaces, peerSpaces };
}

// The bill reader (readSpreadsheet + autoRead) against ExcelJS loading the same 20,000 x 40 XLSX bare.
async function boqPart(): Promise<NonNullable<HeavyFigures["boq"]>> {
  const bytes = await bigWorkbook(20_000, 40);
  await new ExcelJS.Workbook().xlsx.load(bytes.slice().buffer);
  await readSpreadsheet({ name: "b.xlsx", bytes });
  const bare: number[] = [], ours: number[] = [];
  let rows = 0, columnsFound = false;
  for (let i = 0; i < 3; i++) {
    await breathe();
    let t0 = performance.now();
    await new ExcelJS.Workbook().xlsx.load(bytes.slice().buffer);
    bare.push(performance.now() - t0);
    await breathe();
    t0 = performance.now();
    const sheets = await readSpreadsheet({ name: "b.xlsx", bytes });
    const guess = autoRead(sheets[0]!.rows);
    ours.push(performance.now() - t0);
    rows = sheets[0]!.rows.length;
    const c = guess.cols as Record<string, number | undefined>;
    columnsFound = c.name === 1 && c.unit === 2 && c.qty === 3 && c.price === 4 && c.total === 5;
  }
  return { mb: bytes.length / 1e6, ours: median(ours), bare: median(bare), rows, columnsFound };
}

// The program starts its workers from its own built assets; this script's copies of their addresses are mapped
// to those ("deflate.worker-<hash>.js" to the program's deflate worker), so the program's worker scripts run.
const started: string[] = [];
function useProgramWorkers(assets: Record<string, string>) {
  const Base = globalThis.Worker;
  if (!Base || (Base as { programWorkers?: boolean }).programWorkers) return;
  class ProgramWorker extends Base {
    static programWorkers = true;
    constructor(url: string | URL, options?: WorkerOptions) {
      const name = /^(.*?\.worker)/.exec(String(url).split("/").pop() ?? "")?.[1] ?? "";
      super(assets[name] ?? url, options);
      started.push(options?.name ?? name);
    }
  }
  globalThis.Worker = ProgramWorker;
}

export async function run(host: Host): Promise<HeavyFigures> {
  useProgramWorkers(host.assets);
  const out: HeavyFigures = { engine: navigator.userAgent, errors: {}, workers: started, goals: [], ok: false };
  const want = (part: string) => !host.only?.length || host.only.includes(part);
  const part = async <K extends keyof HeavyFigures>(name: K, f: () => Promise<HeavyFigures[K]>) => {
    if (!want(name)) return;
    try {
      out[name] = await f();
    } catch (e) {
      out.errors[name] = e instanceof Error ? `${e.message}` : String(e);
    }
  };
  await part("dxfPdf", () => dxfPdfPart(host));
  await part("dxf", () => dxfPart(host));
  await part("vectors", () => vectorsPart(host));
  await part("ifc", () => ifcPart());
  await part("boq", () => boqPart());
  const v = verdicts(out, host.engine, host.only);
  out.goals = v.lines;
  out.ok = v.ok;
  return out;
}

const verdict = (ok: boolean) => (ok ? "met" : "NOT met");
const f1 = (x: number) => x.toFixed(1);

// The figures with their goals (the Node benchmarks' goals), one line per goal; a part that did not run misses.
export function verdicts(f: HeavyFigures, engine: string, only?: string[]): { lines: string[]; ok: boolean } {
  const lines: string[] = [];
  let ok = true;
  const goal = (text: string, met: boolean) => {
    lines.push(`${engine}: ${text}: ${verdict(met)}`);
    ok &&= met;
  };
  const want = (part: string) => !only?.length || only.includes(part);
  for (const [part, e] of Object.entries(f.errors)) goal(`${part} did not run (${e}); its goals`, false);
  const p = f.dxfPdf;
  if (p) {
    const ratio = p.renderMs / p.readerMs;
    lines.push(`${engine}: DXF to PDF of the 6 MB plan ${p.renderMs.toFixed(0)} ms (${p.pages} pages, ${p.segments} segments, PDF ${f1(p.pdfMB)} MB), ` +
      `reader pass ${p.readerMs.toFixed(0)} ms; workers started: ${f.workers.filter((w) => w === "deflate").length} deflate`);
    goal(`DXF to PDF ${f1(ratio)}x the reader pass (goal at most 5x)`, ratio <= 5);
    goal(`DXF to PDF longest hold of the page thread ${p.hold.toFixed(0)} ms after progress ${p.holdAt.toFixed(2)} (goal at most 120 ms)`, p.hold <= 120);
    goal(`DXF to PDF of a 600 x 600 array, longest hold ${p.arrayHold.toFixed(0)} ms (goal at most 120 ms)`, p.arrayHold <= 120);
  } else if (want("dxfPdf") && !f.errors.dxfPdf) goal("DXF to PDF did not report", false);
  const d = f.dxf;
  if (d) {
    lines.push(`${engine}: DXF reader warm-up on another drawing, apart: ours ${d.warmup.ours.toFixed(0)} ms, dxf-parser ${d.warmup.peer.toFixed(0)} ms`);
    for (const r of d.files) {
      // one drawing: its first reading after the warm-up; a list: read warm, as the Node benchmark does
      const [o, pe] = r.warmFirst ? [r.oursWarm, r.peerWarm] : [r.ours, r.peer];
      const speed = pe / o;
      goal(`DXF ${r.name} (${f1(r.mb)} MB${r.warmFirst ? ", read warm" : ""}): ours ${o.toFixed(0)} ms (${f1(r.mb / (o / 1000))} MB/s), dxf-parser ${pe.toFixed(0)} ms, ` +
        `throughput ${speed.toFixed(2)}x dxf-parser (goal at least 3x; ${r.warmFirst ? "first" : "second"} reading ${((r.warmFirst ? r.peer : r.peerWarm) / (r.warmFirst ? r.ours : r.oursWarm)).toFixed(2)}x)`, speed >= 3);
    }
  } else if (want("dxf") && !f.errors.dxf) goal("DXF reader did not report", false);
  const v = f.vectors;
  if (v) {
    const ratio = v.extract / v.ops;
    goal(`vector extraction of ${v.segments} segments ${v.extract.toFixed(0)} ms against getOperatorList ${v.ops.toFixed(0)} ms: ${ratio.toFixed(2)}x (goal at most 1.5x)`,
      ratio <= 1.5 && v.segments === 500_000);
    goal(`longest block of the extraction walk ${f1(v.block)} ms (goal at most 60 ms)`, v.block <= 60);
  } else if (want("vectors") && !f.errors.vectors) goal("vector extraction did not report", false);
  const i = f.ifc;
  if (i) {
    const r = i.ours / i.peer;
    goal(`IFC model of ${f1(i.mb)} MB: ours ${i.ours.toFixed(0)} ms (${i.spaces} spaces), web-ifc ${i.peer.toFixed(0)} ms (${i.peerSpaces} areas): ` +
      `${r.toFixed(2)}x web-ifc's time (goal at most 0.5x; second reading ${(i.oursWarm / i.peerWarm).toFixed(2)}x)`, r <= 0.5);
  } else if (want("ifc") && !f.errors.ifc) goal("IFC reader did not report", false);
  const b = f.boq;
  if (b) {
    const r = b.ours / b.bare;
    goal(`bill of 20,000 x 40 (${f1(b.mb)} MB): readSpreadsheet + autoRead ${b.ours.toFixed(0)} ms against ExcelJS load ${b.bare.toFixed(0)} ms: ` +
      `${r.toFixed(2)}x (goal at most 1.3x)`, r <= 1.3 && b.rows === 20_001 && b.columnsFound);
  } else if (want("boq") && !f.errors.boq) goal("bill reader did not report", false);
  return { lines, ok };
}
