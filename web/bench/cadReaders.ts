// Plan readers against their public peers on the same generated files, each run in a fresh Node process:
// throughput and peak heap (from the GC trace) of our DXF reader and dxf-parser, our IFC reader and web-ifc.
import { execFileSync, spawnSync } from "node:child_process";
import { existsSync, mkdirSync, readFileSync, statSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";
import DxfParser from "dxf-parser";
import { forgetDxfModel } from "../src/plans/cad/dxfModel";
import { dxf } from "../src/plans/cad/dxf";
import { BrsPlanFiles } from "../src/plans/cad/planFiles";
import { readPlan } from "../src/workers/planRead";
import { ifc } from "../src/plans/cad/ifc";
import { webIfc, webIfcSpaceAreas } from "./webIfcPeer";
import { makeBenchIfc } from "./makeBenchIfc";

const self = fileURLToPath(import.meta.url);
const benchDir = process.env.BRS_BENCH_SRC ?? path.dirname(self);
const work = path.join(tmpdir(), "brs-plans-bench");
const MB = 1_000_000;
// bundled for plain Node, so without the Vitest helper of goal.ts
const verdict = (met: boolean) => (met ? "met" : "NOT met");

interface Sample { ms: number; warmMs: number; peakMB: number; ok: string; warmupMs?: number }

const readOurs = (text: string) => { forgetDxfModel(); return dxf(text).roomsCount; };
const readPeer = (text: string) => (new DxfParser().parseSync(text) as { entities: unknown[] }).entities.length;

async function child(what: string, file: string, warmup?: string) {
  const gc = (globalThis as { gc?: () => void }).gc ?? (() => {});
  // a list of files is read one after the other, as a user opens drawing after drawing
  const many = file.endsWith(".list");
  const texts = many ? readFileSync(file, "utf8").split("\n").filter(Boolean).map((f) => readFileSync(f, "utf8")) : [];
  const text = many ? "" : readFileSync(file, "utf8");
  const bytes = what === "ifc-peer" ? new Uint8Array(readFileSync(file)) : null;
  // the engine's warm-up, measured apart: another drawing read first compiles the reader's code
  if (warmup) {
    const w = readFileSync(warmup, "utf8");
    const t = performance.now();
    if (what.startsWith("dxf-ours")) readOurs(w);
    else if (what.startsWith("dxf-peer")) readPeer(w);
    console.log(`BENCH-WARMUP ${performance.now() - t}`);
  }
  let run: () => unknown;
  if (what === "dxf-ours") {
    // each reading parses the text afresh, as a newly picked file does
    run = () => (many ? texts.reduce((a, t) => a + readOurs(t), 0) : readOurs(text));
  } else if (what === "dxf-peer") {
    run = () => (many ? texts.reduce((a, t) => a + readPeer(t), 0) : readPeer(text));
  } else if (what === "pipeline") {
    run = () => { forgetDxfModel(); return readPlan(BrsPlanFiles, "dxf", text, "ar", () => {}).facts.roomsCount; };
  } else if (what === "ifc-ours") {
    run = () => ifc(text).roomsCount;
  } else {
    await webIfc();
    run = () => webIfcSpaceAreas(bytes!).then((r) => r.areas.size);
  }
  gc();
  const base = process.memoryUsage().heapUsed;
  console.log(`BENCH-START ${base}`);
  const t0 = performance.now();
  const result = await run();
  const ms = performance.now() - t0;
  const end = process.memoryUsage().heapUsed;
  console.log(`BENCH-END ${end} ${ms} ${JSON.stringify(String(result))}`);
  // a second reading in the same process: the code is compiled by then
  gc();
  const t1 = performance.now();
  await run();
  console.log(`BENCH-WARM ${performance.now() - t1}`);
}

function measure(what: string, file: string, warmup?: string): Sample {
  const r = spawnSync(process.execPath, ["--expose-gc", "--trace-gc", "--max-old-space-size=16384", self, "child", what, file, ...(warmup ? [warmup] : [])], { encoding: "utf8", maxBuffer: 1 << 28 });
  if (r.status !== 0) throw new Error(`${what} failed: ${r.stderr.slice(-2000)}`);
  const lines = r.stdout.split("\n");
  const start = lines.findIndex((l) => l.startsWith("BENCH-START"));
  const stop = lines.findIndex((l) => l.startsWith("BENCH-END"));
  const base = Number(lines[start].split(" ")[1]);
  const [, end, ms, ok] = lines[stop].split(" ");
  let peak = Number(end);
  for (const l of lines.slice(start + 1, stop)) {
    const m = /(Scavenge|Mark-Compact|Mark-sweep|Minor Mark-Compact|Mark-Compact \(reduce\))[^\d]*([\d.]+) \(([\d.]+)\) ->/.exec(l);
    if (m) peak = Math.max(peak, Number(m[2]) * 1024 * 1024);
  }
  const warm = Number(lines.find((l) => l.startsWith("BENCH-WARM "))?.split(" ")[1] ?? ms);
  const warmupLine = lines.find((l) => l.startsWith("BENCH-WARMUP "));
  return { ms: Number(ms), warmMs: warm, peakMB: Math.max(0, peak - base) / (1024 * 1024), ok: JSON.parse(ok), warmupMs: warmupLine ? Number(warmupLine.split(" ")[1]) : undefined };
}

function best(what: string, file: string, runs: number, warmup?: string): Sample {
  const all = Array.from({ length: runs }, () => measure(what, file, warmup));
  const first = all.reduce((a, b) => (b.ms < a.ms ? b : a));
  return { ...first, warmMs: Math.min(...all.map((s) => s.warmMs)) };
}

function prepare() {
  mkdirSync(work, { recursive: true });
  const python = existsSync("/usr/bin/python3") ? "/usr/bin/python3" : "python3";
  const dxfOf = (mb: number) => {
    const f = path.join(work, `plan-${mb}mb.dxf`);
    if (!existsSync(f)) execFileSync(python, [path.join(benchDir, "make_bench_dxf.py"), f, String(mb)], { stdio: "inherit" });
    return f;
  };
  const d10 = dxfOf(10), d50 = dxfOf(50);
  // 200 MB: the 50 MB drawing's entities four times over, in one ENTITIES section
  const d200 = path.join(work, "plan-200mb.dxf");
  if (!existsSync(d200)) {
    const t = readFileSync(d50, "utf8");
    const s = t.indexOf("\n", t.indexOf("ENTITIES")) + 1;
    const e = /\n *0\r?\nENDSEC/g;
    e.lastIndex = s;
    const end = e.exec(t)!.index + 1;
    const body = t.slice(s, end);
    writeFileSync(d200, t.slice(0, s) + body.repeat(Math.ceil((200 * MB) / body.length)) + t.slice(end));
  }
  const ifcFile = path.join(work, "model-ifc4.ifc");
  if (!existsSync(ifcFile)) writeFileSync(ifcFile, makeBenchIfc(4000, 6));
  // small and middle drawings of every common entity kind, and one more for the engine's warm-up
  const kinds = (kb: number, seed: number) => {
    const f = path.join(work, `kinds-${kb}kb-${seed}.dxf`);
    if (!existsSync(f)) execFileSync(python, [path.join(benchDir, "make_kinds_dxf.py"), f, String(kb), String(seed)], { stdio: "inherit" });
    return f;
  };
  const small = path.join(work, "small.list"), middle = path.join(work, "middle.list");
  writeFileSync(small, Array.from({ length: 20 }, (_, i) => kinds(60, i + 1)).join("\n"));
  writeFileSync(middle, Array.from({ length: 5 }, (_, i) => kinds(1200, i + 1)).join("\n"));
  const warmup = kinds(300, 99);
  return { d10, d50, d200, ifcFile, small, middle, warmup };
}

async function main() {
  const { d10, d50, d200, ifcFile, small, middle, warmup } = prepare();
  const line = (label: string, s: Sample, size: number) =>
    console.log(`  ${label.padEnd(28)} ${s.ms.toFixed(0).padStart(7)} ms ${(size / MB / (s.ms / 1000)).toFixed(1).padStart(7)} MB/s (second reading ${s.warmMs.toFixed(0)} ms)  peak heap ${s.peakMB.toFixed(0).padStart(6)} MB (${(s.peakMB / (size / (1024 * 1024))).toFixed(1)}x file)  [${s.ok}]`);
  console.log("plan readers (best of 3, fresh process each)");
  let pass = true;
  const summary: string[] = [];
  for (const f of [d10, d50]) {
    const size = statSync(f).size;
    console.log(`DXF ${path.basename(f)} (${(size / MB).toFixed(1)} MB), each engine warmed up first on another drawing`);
    const ours = best("dxf-ours", f, 3, warmup), peer = best("dxf-peer", f, 3, warmup);
    line("ours: dxf", ours, size);
    line("dxf-parser parseSync", peer, size);
    console.log(`  engine warm-up on a ${(statSync(warmup).size / MB).toFixed(1)} MB drawing, apart: ours ${ours.warmupMs?.toFixed(0)} ms, dxf-parser ${peer.warmupMs?.toFixed(0)} ms`);
    const speed = peer.ms / ours.ms, heap = ours.peakMB / Math.max(peer.peakMB, 1e-9);
    console.log(`  ratio: throughput ${speed.toFixed(2)}x dxf-parser (goal >= 3; second reading ${(peer.warmMs / ours.warmMs).toFixed(2)}x), peak heap ${heap.toFixed(2)}x (goal <= 0.5)`);
    summary.push(`DXF ${path.basename(f)}: ${speed.toFixed(2)}x dxf-parser (goal >= 3): ${verdict(speed >= 3)}`,
      `DXF ${path.basename(f)}: peak heap ${heap.toFixed(2)}x dxf-parser's (goal <= 0.5): ${verdict(heap <= 0.5)}`);
    pass &&= speed >= 3 && heap <= 0.5;
  }
  for (const [label, list] of [["small", small], ["middle", middle]] as const) {
    const files = readFileSync(list, "utf8").split("\n").filter(Boolean);
    const size = files.reduce((a, f) => a + statSync(f).size, 0);
    console.log(`DXF ${files.length} ${label} drawings of every entity kind (${(size / MB).toFixed(1)} MB in all), read warm one after the other`);
    const ours = best("dxf-ours", list, 3, warmup), peer = best("dxf-peer", list, 3, warmup);
    line("ours: dxf", { ...ours, ms: ours.warmMs }, size);
    line("dxf-parser parseSync", { ...peer, ms: peer.warmMs }, size);
    const speed = peer.warmMs / ours.warmMs;
    console.log(`  ratio: throughput ${speed.toFixed(2)}x dxf-parser warm (goal >= 3; first reading after the warm-up ${(peer.ms / ours.ms).toFixed(2)}x)`);
    summary.push(`DXF ${label} drawings warm: ${speed.toFixed(2)}x dxf-parser (goal >= 3): ${verdict(speed >= 3)}`);
    pass &&= speed >= 3;
  }
  const size200 = statSync(d200).size;
  console.log(`DXF pipeline ${path.basename(d200)} (${(size200 / MB).toFixed(1)} MB): read, extras, reconciliation, sentence`);
  line("ours: whole pipeline", measure("pipeline", d200), size200);
  const isize = statSync(ifcFile).size;
  const ents = (readFileSync(ifcFile, "latin1").match(/\n#/g) ?? []).length;
  console.log(`IFC ${path.basename(ifcFile)} (${(isize / MB).toFixed(1)} MB, ${ents} entities)`);
  const io = best("ifc-ours", ifcFile, 3), ip = best("ifc-peer", ifcFile, 3);
  line("ours: ifc (spaces + areas)", io, isize);
  line("web-ifc OpenModel + areas", ip, isize);
  const r = io.ms / ip.ms;
  console.log(`  ratio: time ${r.toFixed(2)}x web-ifc (goal <= 0.5; second reading ${(io.warmMs / ip.warmMs).toFixed(2)}x)`);
  summary.push(`IFC ${path.basename(ifcFile)}: ${r.toFixed(2)}x web-ifc's time (goal <= 0.5): ${verdict(r <= 0.5)}`);
  pass &&= r <= 0.5;
  for (const s of summary) console.log(`summary: ${s}`);
  console.log(pass ? "plan readers: every goal met" : "plan readers: a goal was missed (see the ratios above)");
}

if (process.argv[2] === "child") await child(process.argv[3], process.argv[4], process.argv[5]);
else await main();
