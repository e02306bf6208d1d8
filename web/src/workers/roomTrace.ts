// The room-tracing worker's messages: a page message stores a page's geometry (no reply), a trace request answers
// {req, result} or {req, error}. The main-thread fallback runs the same handler on its own store.
import { PageStore, traceRooms, validGeometry, type PageGeometry, type Pt, type TraceResult } from "../plans/rooms/trace";

export interface PageMessage { kind: "page"; page: string; geo: PageGeometry }
export interface TraceMessage {
  kind: "trace";
  req: number;
  page: string;
  keep?: ArrayLike<number> | null;
  seps?: [number, number, number, number][] | null;
  scale: number;
  n: number;
  clicks: Pt | Pt[];
}
export type RoomTraceMessage = PageMessage | TraceMessage;
export type TraceReply = { req: number; result: TraceResult } | { req: number; error: string };

const MAX_SEEDS = 64, MAX_SEPS = 10_000;

const isPt = (p: unknown): p is Pt => {
  const q = p as Pt;
  return !!q && typeof q === "object" && Number.isFinite(q.x) && Number.isFinite(q.y);
};

function seedsOf(clicks: unknown): Pt[] | null {
  const list = Array.isArray(clicks) ? clicks : [clicks];
  if (!list.length || list.length > MAX_SEEDS || !list.every(isPt)) return null;
  return list.map((p) => ({ x: p.x, y: p.y }));
}

function sepsOf(seps: unknown): [number, number, number, number][] | null {
  if (seps == null) return [];
  if (!Array.isArray(seps) || seps.length > MAX_SEPS) return null;
  const ok = seps.every((s) => Array.isArray(s) && s.length === 4 && s.every((v) => Number.isFinite(v)));
  return ok ? (seps as [number, number, number, number][]) : null;
}

export function handleRoomMessage(store: PageStore, msg: RoomTraceMessage, post: (m: TraceReply) => void) {
  if (!msg || typeof msg !== "object") return;
  if (msg.kind === "page") {
    if (typeof msg.page === "string" && validGeometry(msg.geo)) store.put(msg.page, msg.geo);
    return;
  }
  if (msg.kind !== "trace" || !Number.isInteger(msg.req)) return;
  const { req } = msg;
  const geo = typeof msg.page === "string" ? store.use(msg.page) : undefined;
  if (!geo) return post({ req, error: "unknown page" });
  const seeds = seedsOf(msg.clicks), seps = sepsOf(msg.seps);
  if (!seeds || !seps || !(Number(msg.scale) > 0) || !Number.isFinite(Number(msg.n))) return post({ req, error: "bad request" });
  const keep = msg.keep && msg.keep.length === geo.w.length ? msg.keep : null;
  try {
    post({ req, result: traceRooms(geo, { keep, seps, scale: Number(msg.scale), n: Number(msg.n) }, seeds) });
  } catch (e) {
    post({ req, error: e instanceof Error ? e.message : String(e) });
  }
}
