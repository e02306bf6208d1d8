// A local stand-in of the online service, for the tests only: listens on 127.0.0.1, prints its port,
// verifies every signed request with Node's own Ed25519, and lets a test shape its answers.
import { createServer, IncomingMessage, ServerResponse } from "node:http";
import { AddressInfo } from "node:net";
import { decodeBase64, pkceMatches, sha256Hex, signingString, token, verifyEd25519 } from "./crypto.js";
import { account, defaultConfig, defaultRelease, Device, Release, Store } from "./store.js";

const API = "/api/desktop/v1";
const BODY_CAP = 64 * 1024 * 1024;
const SUPPORT_PATHS = new Set([
  "/feedback", "/assistant", "/terms/accept", "/market/estimate", "/analyze/structure", "/classify",
  "/boq/restructure", "/library/match", "/analyze/titles", "/symbols/name", "/renders/read", "/prices/extract",
  "/parties/extract", "/symbols/read", "/rooms/read", "/takeoff/review", "/ai/takeoff",
]);
const ANALYSIS_KINDS = new Set(["pdf", "image", "dxf", "ifc", "boq"]);

interface Logged {
  method: string;
  path: string;
  device_id: string | null;
  timestamp: string | null;
  signature: string | null;
  authorization: string | null;
  content_type: string | null;
  accept_language: string | null;
  app_version: string | null;
  user_agent: string | null;
  header_order: string[];
  body_bytes: number;
  outline: unknown;
  body_sha256: string;
  body: string | null; // kept for bodies up to 64 KiB
  // Places in one sequence of the service's own events, so a test reads the order the service saw
  // rather than racing threads: when the request arrived, and when its answer started (0 if never).
  arrived: number;
  answered: number;
}

interface Ctx {
  req: IncomingMessage;
  res: ServerResponse;
  method: string;
  path: string; // as sent, query included
  route: string; // without the query
  query: URLSearchParams;
  body: Buffer;
  json: any;
}

class Reply {
  constructor(readonly status: number, readonly body: unknown, readonly headers: Record<string, string> = {}) {}
}

const fail = (status: number, code: string, message: string, extra: Record<string, unknown> = {}) =>
  new Reply(status, { error: { code, message, ...extra } });

const store = new Store();
let log: Logged[] = [];
let tick = 0;
// Control requests that wait until `count` requests to `route` have arrived.
let waiters: { route: string; count: number; done: () => void }[] = [];

function arrivals(route: string): number {
  return log.filter((l) => l.path.split("?")[0] === route).length;
}

function wake(): void {
  waiters = waiters.filter((w) => (arrivals(w.route) >= w.count ? (w.done(), false) : true));
}
let origin = "";

function header(req: IncomingMessage, name: string): string | null {
  const v = req.headers[name];
  return typeof v === "string" ? v : null;
}

// A large JSON body without its long strings (images, files): each is replaced by its length.
function outlineOf(body: Buffer): unknown {
  try {
    return JSON.parse(body.toString("utf8"), (_k, v: unknown) => (typeof v === "string" && v.length > 1024 ? `<${v.length} characters>` : v));
  } catch {
    return null;
  }
}

function record(ctx: Ctx): void {
  const { req, res } = ctx;
  const names: string[] = [];
  for (let i = 0; i < req.rawHeaders.length; i += 2) names.push(req.rawHeaders[i]);
  log.push({
    method: ctx.method,
    path: ctx.path,
    device_id: header(req, "x-device-id"),
    timestamp: header(req, "x-timestamp"),
    signature: header(req, "x-signature"),
    authorization: header(req, "authorization"),
    content_type: header(req, "content-type"),
    accept_language: header(req, "accept-language"),
    app_version: header(req, "x-app-version"),
    user_agent: header(req, "user-agent"),
    header_order: names,
    body_bytes: ctx.body.length,
    body_sha256: sha256Hex(ctx.body),
    body: ctx.body.length <= 65536 ? ctx.body.toString("latin1") : bulkyAnalysis(ctx),
    outline: ctx.body.length > 65536 ? outlineOf(ctx.body) : null,
    arrived: ++tick,
    answered: 0,
  });
  const entry = log[log.length - 1];
  const end = res.end.bind(res) as (...a: unknown[]) => ServerResponse;
  res.end = ((...a: unknown[]) => {
    if (!entry.answered) entry.answered = ++tick;
    return end(...a);
  }) as typeof res.end;
  wake();
  if (log.length > 2000) log = log.slice(-1000);
}

// A large analysis request is kept without its image and file data (each replaced by its length), so a
// test can still read what went with the pictures.
function bulkyAnalysis(ctx: Ctx): string | null {
  if (!ctx.route.startsWith(`${API}/analyze/`) || !ctx.json || typeof ctx.json !== "object") return null;
  const b = { ...(ctx.json as Record<string, unknown>) };
  if (Array.isArray(b.images)) b.images = b.images.map((i) => (typeof i === "string" ? i.length : null));
  if (b.pdf_file && typeof b.pdf_file === "object") b.pdf_file = { ...(b.pdf_file as object), data: String((b.pdf_file as { data?: unknown }).data ?? "").length };
  const text = Buffer.from(JSON.stringify(b), "utf8").toString("latin1");
  return text.length <= 1048576 ? text : null;
}

// The signature over METHOD, PATH, TIMESTAMP and the body digest, the time window and replays.
function checkSignature(ctx: Ctx, publicKey: string): Reply | null {
  const ts = header(ctx.req, "x-timestamp");
  const sig = header(ctx.req, "x-signature");
  const key = decodeBase64(publicKey, 32);
  const signature = sig ? decodeBase64(sig, 64) : null;
  if (!ts || !/^(0|[1-9][0-9]*)$/.test(ts) || !key || !signature) {
    return fail(401, "bad_signature", "توقيع الطلب غير صالح.");
  }
  if (Math.abs(store.now() - Number(ts)) > store.config.timestampWindow) {
    return fail(401, "stale_timestamp", "وقت الطلب خارج المهلة.");
  }
  if (!verifyEd25519(key, signingString(ctx.method, ctx.path, ts, ctx.body), signature)) {
    return fail(401, "bad_signature", "توقيع الطلب غير صالح.");
  }
  const now = store.now();
  for (const [s, at] of store.seenSignatures) if (now - at > 2 * store.config.timestampWindow) store.seenSignatures.delete(s);
  if (store.seenSignatures.has(sig!)) return fail(401, "replayed_request", "طلب مكرر.");
  store.seenSignatures.set(sig!, now);
  return null;
}

function bearer(ctx: Ctx): string | null {
  const a = header(ctx.req, "authorization");
  return a && a.startsWith("Bearer ") ? a.slice(7) : null;
}

// A request of a known device with its access token.
function authorised(ctx: Ctx): Device | Reply {
  const device = store.devices.get(header(ctx.req, "x-device-id") ?? "");
  if (!device) return fail(401, "unknown_device", "جهاز غير معروف.");
  const bad = checkSignature(ctx, device.publicKey);
  if (bad) return bad;
  const t = bearer(ctx);
  const grant = t ? store.access.get(t) : undefined;
  if (!grant || grant.deviceId !== device.id || grant.expiresAt <= store.now()) {
    return fail(401, "session_expired", "انتهت الجلسة. سجّل الدخول من جديد.");
  }
  device.lastSeen = store.now();
  return device;
}

// A management request: device id "new", the manage token as bearer, signed by the key it was given to.
function managing(ctx: Ctx): { token: string; accountId: string } | Reply {
  if (header(ctx.req, "x-device-id") !== "new") return fail(400, "bad_request", "الخادم رفض الطلب.");
  const t = bearer(ctx);
  const grant = t ? store.manage.get(t) : undefined;
  if (!t || !grant || grant.consumed || grant.expiresAt <= store.now()) {
    return fail(401, "manage_expired", "انتهت مهلة إدارة الأجهزة. سجّل الدخول من جديد.");
  }
  const bad = checkSignature(ctx, grant.publicKey);
  return bad ?? { token: t, accountId: grant.accountId };
}

function deviceView(d: Device) {
  return { id: d.id, name: d.name, platform: d.platform, created_at: Math.floor(d.createdAt), last_seen: Math.floor(d.lastSeen) };
}

function linkDevice(body: any): Reply {
  const publicKey = String(body.device_public_key ?? "");
  let device = store.deviceByKey(account.id, publicKey);
  if (!device) {
    if (store.accountDevices(account.id).length >= store.config.maxDevices) {
      return fail(403, "device_limit", "بلغ حسابك الحد الأقصى للأجهزة.", {
        manage_token: store.grantManage(account.id, publicKey),
        max: store.config.maxDevices,
      });
    }
    device = store.addDevice(account.id, {
      publicKey,
      name: String(body.device_name ?? ""),
      platform: String(body.platform ?? ""),
      fingerprint: String(body.fingerprint ?? ""),
      installId: String(body.install_id ?? ""),
    });
  }
  return new Reply(200, store.issueTokens(device));
}

function tokenExchange(ctx: Ctx): Reply {
  const b = ctx.json;
  if (!b || typeof b !== "object") return fail(400, "bad_request", "الخادم رفض الطلب.");
  if (header(ctx.req, "x-device-id") !== "new") return fail(400, "bad_request", "الخادم رفض الطلب.");
  if (header(ctx.req, "content-type") !== "application/json") return fail(400, "bad_request", "الخادم رفض الطلب.");
  if (!decodeBase64(String(b.device_public_key ?? ""), 32)) return fail(400, "bad_request", "مفتاح الجهاز غير صالح.");
  const bad = checkSignature(ctx, b.device_public_key);
  if (bad) return bad;
  if (b.client_id !== "brisotane-desktop") return fail(400, "invalid_client", "عميل غير معروف.");
  for (const k of ["device_name", "fingerprint", "install_id", "platform", "app_version"]) {
    if (typeof b[k] !== "string") return fail(400, "bad_request", `ينقص الحقل ${k}.`);
  }
  if (b.grant_type === "device_manage") {
    const grant = store.manage.get(String(b.manage_token ?? ""));
    if (!grant || grant.consumed || grant.expiresAt <= store.now() || grant.publicKey !== b.device_public_key) {
      return fail(401, "manage_expired", "انتهت مهلة إدارة الأجهزة. سجّل الدخول من جديد.");
    }
    grant.consumed = true;
    return linkDevice(b);
  }
  const kind = b.grant_type === "authorization_code" ? "service" : b.grant_type === "google_authorization_code" ? "google" : null;
  if (!kind) return fail(400, "unsupported_grant_type", "نوع المنحة غير مدعوم.");
  const code = store.codes.get(String(b.code ?? ""));
  if (!code || code.used || code.kind !== kind) return fail(400, "invalid_grant", "رمز الدخول غير صالح.");
  code.used = true;
  if (code.redirectUri !== b.redirect_uri) return fail(400, "invalid_grant", "عنوان العودة لا يطابق.");
  if (!pkceMatches(String(b.code_verifier ?? ""), code.challenge)) return fail(400, "invalid_grant", "رمز التحقق لا يطابق.");
  return linkDevice(b);
}

function refresh(ctx: Ctx): Reply {
  const device = store.devices.get(header(ctx.req, "x-device-id") ?? "");
  if (!device) return fail(401, "invalid_grant", "الجهاز غير مرتبط.");
  const bad = checkSignature(ctx, device.publicKey);
  if (bad) return bad;
  const b = ctx.json ?? {};
  if (!device.refreshToken || b.refresh_token !== device.refreshToken || b.device_id !== device.id) {
    return fail(401, "invalid_grant", "رمز التجديد غير صالح.");
  }
  for (const k of ["install_id", "platform", "app_version"]) {
    if (typeof b[k] !== "string") return fail(400, "bad_request", `ينقص الحقل ${k}.`);
  }
  const answer: Record<string, unknown> = { access_token: store.issueAccess(device), expires_in: store.config.accessTtl };
  if (store.config.rotateRefresh) answer.refresh_token = device.refreshToken = token("rt-");
  return new Reply(200, answer);
}

function redirectUriValid(uri: string): boolean {
  return /^http:\/\/127\.0\.0\.1:[0-9]{1,5}\/callback$/.test(uri);
}

// The browser's sign-in page: straight back to the loopback listener with a code (or a refusal).
function authorize(ctx: Ctx, kind: "service" | "google"): Reply {
  const q = ctx.query;
  const redirect = q.get("redirect_uri") ?? "";
  const expectedClient = kind === "google" ? store.config.googleClientId : "brisotane-desktop";
  const problems: string[] = [];
  if (!redirectUriValid(redirect)) problems.push("redirect_uri");
  if (q.get("response_type") !== "code") problems.push("response_type");
  if (q.get("client_id") !== expectedClient) problems.push("client_id");
  if (q.get("code_challenge_method") !== "S256" || (q.get("code_challenge") ?? "").length !== 43) problems.push("code_challenge");
  if (!q.get("state")) problems.push("state");
  if (kind === "google" && (q.get("scope") !== "openid email profile" || q.get("prompt") !== "select_account")) problems.push("scope");
  if (kind === "service" && !q.get("install_id")) problems.push("install_id");
  if (problems.length) return new Reply(400, { error: { code: "bad_authorize", fields: problems } });
  const state = q.get("state")!;
  const back = new URL(redirect);
  if (store.config.authorizeMode === "deny") {
    back.searchParams.set("error", "access_denied");
    back.searchParams.set("state", state);
  } else {
    const code = token("code-");
    store.codes.set(code, { kind, challenge: q.get("code_challenge")!, redirectUri: redirect, used: false });
    back.searchParams.set("code", code);
    back.searchParams.set("state", store.config.authorizeMode === "wrong_state" ? state + "x" : state);
  }
  return new Reply(302, null, { location: back.toString() });
}

// The answer of an analysis nobody injected: a small manifest of the shape the page reads, so a plain
// flow reaches its review. Built from the request as text and numbers only: the source name, the city
// (the painting's market price is quoted for it) and the stages of a take-off job: the doors are read
// from the schedule's stage and again from the first plan's, two readings of one work for the page to pair.
function defaultManifest(kind: string, json: unknown): Record<string, unknown> {
  const body = json && typeof json === "object" ? (json as Record<string, unknown>) : {};
  const name = typeof body.source_name === "string" ? body.source_name.slice(0, 200) : "";
  const city = typeof body.city === "string" ? body.city.slice(0, 60) : "";
  const market = { low: 20, mid: 25, high: 32, covers: "subcontract", currency: "SAR", sources: 3, ...(city ? { city } : {}) };
  if (kind === "boq" && Array.isArray(body.rows)) return billManifest(body.rows, name, market);
  const { plans, schedules } = stagesOf(body);
  const at = (n: number | undefined) => (n === undefined ? {} : { stage: n });
  const doors = (n: number | undefined, i: number) => ({
    key: i === 0 ? "fake-2" : `fake-2-s${n}`, trade: "finishes", ...at(n),
    proposed: { description: "أبواب خشب داخلية", unit: "عدد", qty: 6 }, basis: { kind, confidence: 0.6 },
  });
  const doorReadings = schedules.length && plans.length ? [schedules[0], plans[0]] : [plans[0] ?? schedules[0]];
  // The floor tiles are outlined on the first plan's first page (in the job's own page numbers).
  const planPage = plans.length ? stagePages(body, plans[0])[0] : undefined;
  const tiles = planPage === undefined ? [] : [{
    key: "fake-3", trade: "finishes", stage: plans[0],
    proposed: { description: "بلاط أرضيات", unit: "م²", qty: 40, marks: [{ page: planPage, kind: "polygon", points: [[0.2, 0.2], [0.6, 0.2], [0.6, 0.5], [0.2, 0.5]] }] },
    basis: { kind, confidence: 0.8 },
  }];
  // A read plan's rooms (its facts) come back as their floor finishes, one zone each.
  const facts = body.facts && typeof body.facts === "object" ? (body.facts as { rooms?: unknown }).rooms : undefined;
  const rooms = (Array.isArray(facts) ? facts.slice(0, 60) : []).flatMap((r, i) => {
    const o = r && typeof r === "object" ? (r as { name?: unknown; area?: unknown; perimeter?: unknown }) : {};
    if (typeof o.name !== "string" || !o.name.trim() || typeof o.area !== "number" || !(o.area > 0)) return [];
    const zone = o.name.trim().slice(0, 60);
    return [{ key: `fake-room-${i + 1}`, trade: "finishes", zone, proposed: { description: `بلاط أرضيات ${zone}`, unit: "م²", qty: o.area }, basis: { kind, confidence: 0.8 } }];
  });
  // Items the request already holds from the structural take-off come back once more without quantity,
  // as a reading of the bill would list them.
  const known = Array.isArray(body.known_items) ? body.known_items.slice(0, 40) : [];
  const repeats = known.flatMap((k, i) => {
    const o = k && typeof k === "object" ? (k as { key?: unknown; description?: unknown; unit?: unknown }) : {};
    if (typeof o.key !== "string" || !o.key.startsWith("st-") || typeof o.description !== "string") return [];
    return [{ key: `fake-known-${i + 1}`, trade: "structure", proposed: { description: o.description.slice(0, 200), unit: typeof o.unit === "string" ? o.unit : "", qty: null }, basis: { kind, confidence: 0.5 } }];
  });
  // A search for missing items (rows of the review sent as known items) also finds the waterproofing.
  const searching = known.some((k) => !!k && typeof k === "object" && typeof (k as { key?: unknown }).key === "string" && !(k as { key: string }).key.startsWith("st-"));
  const missing = searching ? [{ key: "fake-missing", trade: "finishes", proposed: { description: "عزل مائي للحمامات", unit: "م²", qty: 18 }, basis: { kind, confidence: 0.6 } }] : [];
  // Page parts sent as images come back one item each, named by the part they were read from.
  const sent = Array.isArray(body.tiles) ? body.tiles.slice(0, 16) : [];
  const parts = sent.flatMap((t, i) => {
    const o = t && typeof t === "object" ? (t as { page?: unknown; index?: unknown; of?: unknown; position?: unknown }) : {};
    if (typeof o.page !== "number" || typeof o.index !== "number" || typeof o.of !== "number") return [];
    const where = typeof o.position === "string" && o.position ? ` (${o.position.slice(0, 20)})` : "";
    return [{ key: `fake-part-${i + 1}`, trade: "finishes", proposed: { description: `حصر صفحة ${o.page} جزء ${o.index} من ${o.of}${where}`, unit: "م²", qty: 10 * (i + 1) }, basis: { kind, confidence: 0.7 } }];
  });
  return {
    id: `fake-${kind}`,
    provider: FIRST_MODEL,
    source: { kind, files: name ? [name] : [] },
    trades: [{ id: "finishes", label: "التشطيبات" }],
    items: [
      ...rooms,
      { key: "fake-1", trade: "finishes", ...at(plans[0]), proposed: { description: "دهان جدران داخلية", unit: "م²", qty: 120, market }, basis: { kind, confidence: 0.7 } },
      ...doorReadings.map((n, i) => doors(n, i)),
      ...tiles,
      ...parts,
      ...repeats,
      ...missing,
    ],
  };
}

// A bill's answer: one item a row, with the row's code, words, unit and quantity but no reference to the
// row (painting carries the city's market price, the only work the stand-in prices); rows that name no
// work are left out, and the rows with a code come first, as a reading that sorts by the bill's numbering
// would answer.
function billManifest(rows: unknown[], name: string, market: Record<string, unknown>): Record<string, unknown> {
  const str = (v: unknown) => (typeof v === "string" ? v.slice(0, 300) : "");
  const read = rows.slice(0, 100).flatMap((r, i) => {
    const o = r && typeof r === "object" ? (r as Record<string, unknown>) : {};
    const description = str(o.description).trim();
    if (!description) return [];
    const qty = typeof o.quantity === "number" && o.quantity > 0 ? o.quantity : null;
    const priced = description.includes("دهان") ? { market } : {};
    return [{ key: `boq-${i + 1}`, trade: "finishes", proposed: { code: str(o.code), description, unit: str(o.unit), qty, ...priced }, basis: { kind: "boq", confidence: 0.8 } }];
  });
  const coded = read.filter((it) => it.proposed.code), plain = read.filter((it) => !it.proposed.code);
  return { id: "fake-boq", provider: "fake", source: { kind: "boq", files: name ? [name] : [] }, trades: [{ id: "finishes", label: "التشطيبات" }], items: [...coded, ...plain] };
}

// The market estimate: every item asked is priced as a complete price by each provider asked, the
// second within a few percent of the first.
function marketEstimates(json: unknown): Record<string, unknown> {
  const body = json && typeof json === "object" ? (json as { items?: unknown; providers?: unknown }) : {};
  const asked = (Array.isArray(body.items) ? body.items.slice(0, 25) : []).flatMap((i) => {
    const key = i && typeof i === "object" ? (i as { key?: unknown }).key : undefined;
    return typeof key === "string" ? [key.slice(0, 80)] : [];
  });
  const providers = Array.isArray(body.providers) ? body.providers.slice(0, 2).length : 1;
  const list = (mid: number) => asked.map((key) => ({ key, mid, low: mid * 0.8, high: mid * 1.2, covers: "subcontract", currency: "SAR" }));
  const lists = Array.from({ length: Math.max(1, providers) }, (_, n) => list(40 + 2 * n));
  return lists.length > 1 ? { items: lists[0], by_provider: lists } : { items: lists[0] };
}

// The structural sheet reading: each sheet's elements read from the size marks in its text (footings
// "F1 2.00x2.00", strip footings "SF 0.60 L=12.50", grade beams "GB1 0.30 L=24.00", columns "C1 30x60" in
// centimetres, slab fields "AREA 120.50"), the scale from "1:N" and the written thicknesses as hints.
function structureFacts(json: unknown): Record<string, unknown> {
  const body = json && typeof json === "object" ? (json as { pages?: unknown }) : {};
  const pages = Array.isArray(body.pages) ? body.pages.slice(0, 40) : [];
  const num = (t: string) => Number(t);
  let scale = 0;
  const hints: Record<string, { value: number; page: number }> = {};
  const out = pages.flatMap((raw) => {
    const o = raw && typeof raw === "object" ? (raw as { page?: unknown; kind?: unknown; text?: unknown }) : {};
    const text = typeof o.text === "string" ? o.text.slice(0, 20000) : "";
    if (typeof o.page !== "number" || typeof o.kind !== "string") return [];
    const sc = /1\s*:\s*(\d{2,4})/.exec(text);
    if (sc && !scale) scale = num(sc[1]);
    const t = /\bT\s*=\s*(\d+(?:\.\d+)?)/i.exec(text);
    const page: Record<string, unknown> = { page: o.page, kind: o.kind };
    if (o.kind === "foundation") {
      page.footings = [...text.matchAll(/\b(F\d+)\s+(\d+(?:\.\d+)?)\s*[xX×]\s*(\d+(?:\.\d+)?)/g)].map((m) => ({ w: num(m[2]), l: num(m[3]), type: m[1], review: false }));
      page.matched = (page.footings as unknown[]).length;
      page.wallStrips = [...text.matchAll(/\bSF\s+(\d+(?:\.\d+)?)\s+L\s*=\s*(\d+(?:\.\d+)?)/g)].map((m) => ({ width: num(m[1]), length: num(m[2]) }));
      if (t) hints.footingT = { value: num(t[1]), page: o.page };
    } else if (o.kind === "grade_beams") {
      page.beams = [...text.matchAll(/\bGB\d*\s+(\d+(?:\.\d+)?)\s+L\s*=\s*(\d+(?:\.\d+)?)/g)].map((m) => ({ width: num(m[1]), length: num(m[2]) }));
      if (t) hints.beamD = { value: num(t[1]), page: o.page };
    } else if (o.kind === "columns") {
      page.columns = [...text.matchAll(/\bC\d+\s+(\d+)\s*[xX×]\s*(\d+)/g)].map((m) => ({ w: num(m[1]) / 100, d: num(m[2]) / 100 }));
    } else if (o.kind === "slab") {
      page.ribFields = [...text.matchAll(/\bAREA\s+(\d+(?:\.\d+)?)/g)].map((m) => num(m[1]));
    } else return [];
    return [page];
  });
  return { scale: scale || 100, pages: out, hints };
}

// The title reading: the corner crop ("a") of each page reads as a room name with its sheet number in
// parentheses, by the page's number; the bottom strip ("b") reads nothing.
const TITLE_NAMES = ["الجناح الملكي", "المجلس", "غرفة الطعام", "الصالة"];
function titleNames(json: unknown): { id: string; name: string }[] {
  const images = json && typeof json === "object" && Array.isArray((json as { images?: unknown }).images) ? (json as { images: unknown[] }).images.slice(0, 24) : [];
  return images.flatMap((i) => {
    const id = i && typeof i === "object" ? (i as { id?: unknown }).id : undefined;
    const m = typeof id === "string" ? /^(\d{1,4})([ab])$/.exec(id) : null;
    if (!m) return [];
    const page = Number(m[1]);
    return [{ id: id as string, name: m[2] === "a" ? `${TITLE_NAMES[(page - 1) % TITLE_NAMES.length]} (ID-0${page})` : "" }];
  });
}

// The models a self-checking request asks for (`precise` with `providers`), at most two.
function readingsOf(json: unknown): string[] {
  const b = json && typeof json === "object" ? (json as { precise?: unknown; providers?: unknown }) : {};
  if (b.precise !== true || !Array.isArray(b.providers)) return [];
  return b.providers.filter((p): p is string => typeof p === "string" && /^[a-z0-9_-]{1,40}$/.test(p)).slice(0, 2);
}

// The model a plain request is read by, and the first of a self-checking request's two.
const FIRST_MODEL = "openai";

// One model's reading: the first model reads the plain answer; the second reads the paint 2.5 % more
// (within the agreement tolerance), counts the doors otherwise and alone sees the wallpaper.
function reading(m: Record<string, unknown>, provider: string, index: number): Record<string, unknown> {
  if (index === 0) return { ...m, id: `${m.id}-${provider}`, provider };
  const items = (m.items as { key: string; proposed: { qty: number | null } }[]).map((it) => {
    if (it.key === "fake-1") return { ...it, proposed: { ...it.proposed, qty: 123 } };
    if (it.key.startsWith("fake-2")) return { ...it, proposed: { ...it.proposed, qty: 9 } };
    return it;
  });
  items.push({ key: "fake-wall", trade: "finishes", proposed: { description: "ورق جدران للمجلس", unit: "م²", qty: 30 }, basis: { kind: "pdf", confidence: 0.7 } } as never);
  return { ...m, id: `${m.id}-${provider}`, provider, items };
}

// The numbers (from 1) of a take-off request's plan stages and schedule stages.
function stagesOf(body: Record<string, unknown>): { plans: number[]; schedules: number[] } {
  const stages = Array.isArray(body.stages) ? body.stages.slice(0, 40) : [];
  const schedule = (s: unknown) => !!s && typeof s === "object" && (s as { schedule?: unknown }).schedule === true;
  return {
    plans: stages.flatMap((s, i) => (schedule(s) ? [] : [i + 1])),
    schedules: stages.flatMap((s, i) => (schedule(s) ? [i + 1] : [])),
  };
}

// The pages of stage n (from 1) of a take-off request.
function stagePages(body: Record<string, unknown>, n: number): number[] {
  const stage = Array.isArray(body.stages) ? body.stages[n - 1] : undefined;
  const pages = stage && typeof stage === "object" ? (stage as { pages?: unknown }).pages : undefined;
  return Array.isArray(pages) ? pages.filter((p): p is number => typeof p === "number" && Number.isInteger(p) && p > 0) : [];
}

// The job's stages as the status answer lists them.
function jobStages(job: { status: string; request?: unknown }): Record<string, unknown>[] {
  const body = job.request && typeof job.request === "object" ? (job.request as Record<string, unknown>) : {};
  const stages = Array.isArray(body.stages) ? body.stages.slice(0, 40) : [];
  return stages.map((s, i) => {
    const o = s && typeof s === "object" ? (s as Record<string, unknown>) : {};
    const pages = Array.isArray(o.pages) ? o.pages.filter((p): p is number => typeof p === "number").slice(0, 200) : [];
    return { n: i + 1, label: typeof o.label === "string" ? o.label.slice(0, 80) : `مرحلة ${i + 1}`, pages, status: job.status === "done" ? "done" : job.status === "running" ? "running" : "queued" };
  });
}

function jobRoutes(ctx: Ctx, base: "/analyze/takeoff" | "/boq/read", kind: "takeoff" | "boq"): Reply | null {
  const r = ctx.route.slice(API.length);
  if (r === base && ctx.method === "POST") {
    if (typeof ctx.json?.pdf_file?.data !== "string") return fail(400, "bad_request", "الخادم رفض الطلب.");
    const job = store.newJob(kind);
    job.request = ctx.json;
    return new Reply(200, { job_id: job.id, status: job.status, dry_run: ctx.json?.dry_run === true });
  }
  const m = r.match(/^\/(analyze\/takeoff|boq\/read)\/([A-Za-z0-9_-]{1,64})(?:\/(retry|cancel))?$/);
  if (!m || (m[1] === "analyze/takeoff") !== (kind === "takeoff")) return null;
  const job = store.jobs.get(m[2]);
  if (!job || job.kind !== kind) return fail(404, "not_found", "المهمة غير موجودة.");
  if (!m[3] && ctx.method === "GET") {
    const polled = store.poll(job);
    const done = kind === "takeoff" && polled.status === "done" ? { manifest: defaultManifest("pdf", job.request) } : {};
    const { request: _asked, ...shown } = polled;
    const stages = kind === "takeoff" ? { stages: jobStages(polled) } : {};
    return new Reply(200, { job_id: job.id, ...shown, ...stages, ...done });
  }
  if (m[3] && ctx.method === "POST") {
    if (m[3] === "cancel") job.status = "cancelled";
    else if (kind === "takeoff") Object.assign(job, { status: "queued", polls: 0 });
    else return null;
    return new Reply(200, { job_id: job.id, status: job.status });
  }
  return null;
}

function api(ctx: Ctx): Reply {
  const r = ctx.route.slice(API.length);
  if (r === "/version" && ctx.method === "GET") {
    const rel = store.release;
    return new Reply(200, {
      latest: rel.latest, min_supported: rel.min_supported, notes_ar: rel.notes_ar, notes_en: rel.notes_en,
      released_at: rel.released_at, download_url: `${origin}/downloads/${rel.name}`, sha256: sha256Hex(rel.installer),
    });
  }
  if (r === "/token" && ctx.method === "POST") return tokenExchange(ctx);
  if (r === "/token/refresh" && ctx.method === "POST") return refresh(ctx);

  if (r === "/devices" || r.startsWith("/devices/")) {
    const m = managing(ctx);
    if (m instanceof Reply) return m;
    if (r === "/devices" && ctx.method === "GET") {
      return new Reply(200, { devices: store.accountDevices(m.accountId).map(deviceView), max: store.config.maxDevices });
    }
    const revoke = r.match(/^\/devices\/([A-Za-z0-9_-]+)\/revoke$/);
    if (revoke && ctx.method === "POST") {
      const d = store.devices.get(revoke[1]);
      if (!d || d.accountId !== m.accountId) return fail(404, "not_found", "الجهاز غير موجود.");
      store.removeDevice(d.id);
      return new Reply(200, { ok: true, revoked: d.id });
    }
    return fail(404, "not_found", "غير موجود.");
  }

  const device = authorised(ctx);
  if (device instanceof Reply) return device;
  if (r === "/me" && ctx.method === "GET") {
    return new Reply(200, { ...account, device_id: device.id, devices_max: store.config.maxDevices });
  }
  if (r === "/logout" && ctx.method === "POST") {
    device.refreshToken = null;
    for (const [t, a] of store.access) if (a.deviceId === device.id) store.access.delete(t);
    return new Reply(200, { ok: true });
  }
  if (ctx.method === "POST" && ctx.json === undefined) return fail(400, "bad_request", "الخادم رفض الطلب.");
  if (r === "/tickets" && ctx.method === "GET") return new Reply(200, { tickets: [...store.tickets.values()] });
  const ticket = r.match(/^\/tickets\/(BRS-[0-9]{1,12})\/(reply|read)$/);
  if (ticket && ctx.method === "POST") {
    const t = store.tickets.get(ticket[1]);
    if (!t) return fail(404, "not_found", "التذكرة غير موجودة.");
    if (ticket[2] === "reply") t.messages.push({ from: "user", body: ctx.json });
    return new Reply(200, { ticket: t });
  }
  if (r === "/analyze/structure" && ctx.method === "POST") return new Reply(200, { facts: structureFacts(ctx.json) });
  if (r === "/analyze/titles" && ctx.method === "POST") return new Reply(200, { names: titleNames(ctx.json) });
  if (r === "/market/estimate" && ctx.method === "POST") return new Reply(200, marketEstimates(ctx.json));
  if (SUPPORT_PATHS.has(r) && ctx.method === "POST") {
    return new Reply(200, { ok: true, path: r, bytes: ctx.body.length, received: ctx.body.length <= 4096 ? ctx.json : null });
  }
  const analyze = r.match(/^\/analyze\/([a-z]+)$/);
  if (analyze && ANALYSIS_KINDS.has(analyze[1]) && ctx.method === "POST") {
    const readings = readingsOf(ctx.json);
    if (readings.length > 0) {
      return new Reply(200, { ok: true, kind: analyze[1], bytes: ctx.body.length, manifests: readings.map((p) => reading(defaultManifest(analyze[1], ctx.json), p, p === FIRST_MODEL ? 0 : 1)) });
    }
    return new Reply(200, { ok: true, kind: analyze[1], bytes: ctx.body.length, result: { items: [] }, manifest: defaultManifest(analyze[1], ctx.json) });
  }
  const job = jobRoutes(ctx, "/analyze/takeoff", "takeoff") ?? jobRoutes(ctx, "/boq/read", "boq");
  if (job) return job;
  return fail(404, "not_found", "غير موجود.");
}

// The test's handle on the stand-in: reset, configure, inject answers, read what was received.
function control(ctx: Ctx): Reply {
  const r = ctx.route.slice("/__fake".length);
  const b = ctx.json ?? {};
  switch (r) {
    case "/reset":
      Object.assign(store, new Store());
      store.config = defaultConfig();
      store.release = defaultRelease();
      log = [];
      return new Reply(200, { ok: true });
    case "/config":
      Object.assign(store.config, b);
      return new Reply(200, store.config);
    case "/inject":
      store.injections.push({ times: 1, ...b });
      return new Reply(200, { ok: true });
    case "/uninject":
      store.injections = [];
      return new Reply(200, { ok: true });
    case "/requests":
      return new Reply(200, { count: log.length, requests: log });
    case "/clear-requests":
      log = [];
      return new Reply(200, { ok: true });
    case "/expire":
      if (b.access !== false) for (const a of store.access.values()) a.expiresAt = 0;
      if (b.manage) for (const m of store.manage.values()) m.expiresAt = 0;
      return new Reply(200, { ok: true });
    case "/devices":
      return new Reply(200, { devices: [...store.devices.values()] });
    case "/add-device": {
      const d = store.addDevice(account.id, {
        publicKey: String(b.public_key ?? ""), name: String(b.name ?? "جهاز آخر"), platform: "Windows 11",
        fingerprint: "", installId: "",
      });
      return new Reply(200, deviceView(d));
    }
    case "/release": {
      const rel = store.release;
      for (const k of ["latest", "min_supported", "notes_ar", "notes_en", "released_at", "name"] as const) {
        if (typeof b[k] === "string") rel[k] = b[k];
      }
      if (typeof b.installer_base64 === "string") rel.installer = Buffer.from(b.installer_base64, "base64");
      if (typeof b.installer_size === "number") rel.installer = Buffer.alloc(b.installer_size, 0x42);
      if (b.download_mode === "sized" || b.download_mode === "unsized" || b.download_mode === "slow" || b.download_mode === "cut") {
        rel.download_mode = b.download_mode;
      }
      if (typeof b.announce === "number" || b.announce === null) rel.announce = b.announce;
      return new Reply(200, { ok: true, sha256: sha256Hex(rel.installer), size: rel.installer.length });
    }
  }
  return fail(404, "not_found", "غير موجود.");
}

// Answers once `count` (1) requests to `path` have arrived since the log was last emptied; 408 after
// `timeoutMs` (30 s) so a broken test ends instead of hanging.
function waitFor(res: ServerResponse, b: { path?: string; count?: number; timeoutMs?: number }): void {
  const route = String(b.path ?? "");
  const count = Number(b.count ?? 1);
  const reply = () => send(res, new Reply(200, { ok: true, arrived: arrivals(route) }));
  if (arrivals(route) >= count) return reply();
  const timer = setTimeout(() => {
    waiters = waiters.filter((w) => w.done !== done);
    send(res, fail(408, "timeout", "no such request arrived"));
  }, Number(b.timeoutMs ?? 30_000));
  const done = () => {
    clearTimeout(timer);
    reply();
  };
  waiters.push({ route, count, done });
}

function send(res: ServerResponse, reply: Reply): void {
  const text = reply.body === null ? "" : JSON.stringify(reply.body);
  res.writeHead(reply.status, { "content-type": "application/json", ...reply.headers });
  res.end(text);
}

async function handle(req: IncomingMessage, res: ServerResponse): Promise<void> {
  const chunks: Buffer[] = [];
  let size = 0;
  for await (const c of req) {
    size += (c as Buffer).length;
    if (size > BODY_CAP) {
      send(res, fail(413, "too_large", "الملف أكبر من المسموح."));
      req.destroy();
      return;
    }
    chunks.push(c as Buffer);
  }
  const body = Buffer.concat(chunks);
  const path = req.url ?? "/";
  const q = path.indexOf("?");
  const route = q < 0 ? path : path.slice(0, q);
  let json: any;
  if (body.length) {
    try {
      json = JSON.parse(body.toString("utf8"));
    } catch {
      json = undefined;
    }
  }
  const ctx: Ctx = { req, res, method: req.method ?? "GET", path, route, query: new URLSearchParams(q < 0 ? "" : path.slice(q + 1)), body, json };

  if (route === "/__fake/wait") return waitFor(res, ctx.json ?? {});
  if (route.startsWith("/__fake/")) return send(res, control(ctx));
  record(ctx);

  const inj = store.takeInjection(ctx.method, route);
  if (inj) {
    if (inj.delayMs) await new Promise((r) => setTimeout(r, inj.delayMs));
    if (inj.drop) {
      req.socket.destroy();
      return;
    }
    if (inj.oversize) {
      res.writeHead(inj.status ?? 200, { "content-type": "application/json", "content-length": String(inj.oversize) });
      const block = Buffer.alloc(1 << 20, 0x20);
      let left = inj.oversize;
      while (left > 0) {
        const n = Math.min(left, block.length);
        if (!res.write(block.subarray(0, n))) await new Promise((r) => res.once("drain", r));
        left -= n;
      }
      res.end();
      return;
    }
    if (inj.status !== undefined) {
      res.writeHead(inj.status, { "content-type": inj.text !== undefined ? "text/plain" : "application/json", ...inj.headers });
      res.end(inj.text !== undefined ? inj.text : inj.body === undefined ? "" : JSON.stringify(inj.body));
      return;
    }
  }

  if (route === "/desktop/authorize" && ctx.method === "GET") return send(res, authorize(ctx, "service"));
  if (route === "/o/oauth2/v2/auth" && ctx.method === "GET") return send(res, authorize(ctx, "google"));
  const download = route.match(/^\/downloads\/([^/]+)$/);
  if (download && ctx.method === "GET") {
    if (download[1] !== store.release.name) return send(res, fail(404, "not_found", "غير موجود."));
    await serveInstaller(res, store.release);
    return;
  }
  if (route === API || route.startsWith(API + "/")) return send(res, api(ctx));
  send(res, fail(404, "not_found", "غير موجود."));
}

async function serveInstaller(res: ServerResponse, rel: Release): Promise<void> {
  const body = rel.installer;
  const headers: Record<string, string> = { "content-type": "application/octet-stream" };
  if (rel.announce !== null) headers["content-length"] = String(rel.announce);
  else if (rel.download_mode !== "unsized") headers["content-length"] = String(body.length);
  res.writeHead(200, headers);
  const write = async (chunk: Buffer) => {
    if (!res.write(chunk)) await new Promise((r) => res.once("drain", r));
  };
  if (rel.download_mode === "cut" || rel.announce !== null) {
    await write(body.subarray(0, Math.floor(body.length / 2)));
    await new Promise((r) => setTimeout(r, 50));
    res.socket?.destroy();
    return;
  }
  const step = rel.download_mode === "slow" ? 65536 : 1 << 20;
  for (let at = 0; at < body.length; at += step) {
    await write(body.subarray(at, at + step));
    if (rel.download_mode === "slow") await new Promise((r) => setTimeout(r, 20));
  }
  res.end();
}

function main(): void {
  const args = process.argv.slice(2);
  const portArg = args.indexOf("--port");
  const port = portArg >= 0 ? Number(args[portArg + 1]) : 0;
  const server = createServer((req, res) => {
    handle(req, res).catch((e) => {
      if (!res.headersSent) send(res, fail(500, "fake_failure", String(e)));
      else res.destroy();
    });
  });
  // Longer than the program's own 90-second idle close, so the program always drops a quiet connection
  // first: a connection the server closes just as a request goes out makes libcurl send that signed
  // request again, which the replay check then refuses.
  server.keepAliveTimeout = 120_000;
  server.headersTimeout = 125_000;
  server.listen(port, "127.0.0.1", () => {
    const p = (server.address() as AddressInfo).port;
    origin = `http://127.0.0.1:${p}`;
    process.stdout.write(`listening ${p}\n`);
  });
  // The test that started us going away ends us too.
  process.stdin.on("end", () => process.exit(0));
  process.stdin.resume();
  for (const s of ["SIGTERM", "SIGINT"] as const) process.on(s, () => process.exit(0));
}

main();
