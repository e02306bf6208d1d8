// A room click measured inside a browser's page: built into one script (bench/buildPage.mjs) that the real
// window (native/bench/window_rooms_bench.cpp) and Chromium (bench/roomsChromium.bench.ts) both run, so the
// same work is timed in WebKitGTK and in Chromium.
// - on the page thread: a click on the A3 plan of 450 lines (the first click and the median of the next) and on
//   the A0 sheet of 300,000 segments;
// - through the program's room-tracing worker: the A0 sheet sent once, then clicks; the page thread's longest
//   hold while they run (the time spent posting, and the longest gap between the page's timer ticks).
import { traceRooms, type PageGeometry, type TraceResult } from "../src/plans/rooms/trace";
import { benchSheet, sheetClicks } from "../src/plans/rooms/testing/benchSheets";
import { longestHold, median } from "./pageTiming";

export interface RoomsFigures {
  a3First: number;
  a3: number;
  a0: number;
  a3Area: number;
  a0Area: number;
  worker: { first: number; next: number; post: number; hold: number; area: number } | null;
  workerError?: string;
}

const CLICKS = 9;
const areaOf = (r: TraceResult | undefined) => (r && typeof r !== "string" ? r.area : 0);

function onThisThread(g: PageGeometry) {
  const clicks = sheetClicks(CLICKS + 1);
  const times: number[] = [];
  let last: TraceResult | undefined;
  for (const c of clicks) {
    const t0 = performance.now();
    last = traceRooms(g, { scale: 100, n: 1 }, [c]);
    times.push(performance.now() - t0);
  }
  return { first: times[0]!, next: median(times.slice(1)), area: areaOf(last) };
}


async function throughWorker(url: string, g: PageGeometry) {
  const w = new Worker(url, { type: "module", name: "roomTrace" });
  const replies = new Map<number, (r: { result?: TraceResult; error?: string }) => void>();
  w.addEventListener("message", (ev) => replies.get((ev as MessageEvent).data.req)?.((ev as MessageEvent).data));
  const failed = new Promise<never>((_, reject) => w.addEventListener("error", (e) => reject(new Error(`worker: ${(e as ErrorEvent).message ?? "failed"}`))));
  let post = 0;
  const trace = (req: number, at: { x: number; y: number }) => {
    const answer = new Promise<{ result?: TraceResult; error?: string }>((resolve) => replies.set(req, resolve));
    const t0 = performance.now();
    w.postMessage({ kind: "trace", req, page: "a0", keep: null, seps: [], scale: 100, n: 1, clicks: at });
    post = Math.max(post, performance.now() - t0);
    return Promise.race([answer, failed]);
  };
  try {
    const clicks = sheetClicks(CLICKS + 1);
    const { value, hold } = await longestHold(async () => {
      const times: number[] = [];
      let area = 0;
      for (let i = 0; i < clicks.length; i++) {
        const t0 = performance.now();
        if (i === 0) {
          w.postMessage({ kind: "page", page: "a0", geo: g });
          post = Math.max(post, performance.now() - t0);
        }
        const r = await trace(i + 1, clicks[i]!);
        if (r.error) throw new Error(r.error);
        times.push(performance.now() - t0);
        area = areaOf(r.result);
      }
      return { first: times[0]!, next: median(times.slice(1)), area };
    });
    return { ...value, post, hold };
  } finally {
    w.terminate();
  }
}

export async function run(workerUrl: string): Promise<RoomsFigures> {
  const a3 = benchSheet("A3"), a0 = benchSheet("A0");
  const small = onThisThread(a3), big = onThisThread(a0);
  const out: RoomsFigures = { a3First: small.first, a3: small.next, a0: big.next, a3Area: small.area, a0Area: big.area, worker: null };
  try {
    out.worker = await throughWorker(workerUrl, a0);
  } catch (e) {
    out.workerError = e instanceof Error ? e.message : String(e);
  }
  return out;
}
