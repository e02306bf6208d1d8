// Compression of the page content: in workers where the page has them, as the platform's deflate runs on the
// thread that calls it and would hold the page about 40 ms a megabyte; on this thread otherwise.
import { deflate as scriptDeflate } from "pako";
import { startWorker, type WorkerLike } from "../../workers/workerLike";

const native = typeof CompressionStream !== "undefined" && typeof Response !== "undefined";

// Bytes through one of the platform's compression streams. They go in as one write: read from a blob they would
// cross piece by piece, each piece a turn of the page.
async function throughStream(stream: CompressionStream | DecompressionStream, bytes: Uint8Array): Promise<Uint8Array> {
  const w = stream.writable.getWriter();
  w.write(bytes as BufferSource).catch(() => {}); // a failure shows in the reading
  w.close().catch(() => {});
  return new Uint8Array(await new Response(stream.readable).arrayBuffer());
}

// zlib-wrapped deflate, as a PDF's FlateDecode reads it, on this thread.
export async function deflateHere(bytes: Uint8Array): Promise<Uint8Array> {
  if (native) {
    try {
      return await throughStream(new CompressionStream("deflate"), bytes);
    } catch {
      // fall through to the script's own deflate
    }
  }
  return scriptDeflate(bytes);
}

export interface DeflateRequest { id: number; bytes: Uint8Array }
export interface DeflateReply { id: number; bytes?: Uint8Array; error?: string }

// The worker's side: one answer per request, the bytes handed back without a copy.
export async function handleDeflate(m: DeflateRequest, reply: (r: DeflateReply, transfer?: Transferable[]) => void): Promise<void> {
  try {
    const bytes = await deflateHere(m.bytes);
    reply({ id: m.id, bytes }, [bytes.buffer as ArrayBuffer]);
  } catch (e) {
    reply({ id: m.id, error: e instanceof Error ? e.message : String(e) });
  }
}

function defaultDeflateWorker(): WorkerLike | null {
  if (typeof Worker === "undefined") return null;
  return new Worker(new URL("../../workers/deflate.worker.ts", import.meta.url), { type: "module", name: "deflate" }) as unknown as WorkerLike;
}

// Workers taking chunks in turn; a chunk whose worker fails is compressed here, and a failed worker is not used
// again. The workers stay for the next drawing.
export class DeflatePool {
  private workers: WorkerLike[] = [];
  private started = false;
  private next = 0;
  private id = 0;
  private waiting = new Map<number, { worker: WorkerLike; done: (r: DeflateReply) => void }>();

  constructor(private readonly size: number, private readonly factory: () => WorkerLike | null = defaultDeflateWorker) {}

  private start() {
    this.started = true;
    for (let k = 0; k < this.size; k++) {
      const w = startWorker(this.factory);
      if (!w) break;
      w.addEventListener("message", (ev) => {
        const r = (ev as MessageEvent).data as DeflateReply;
        const wait = this.waiting.get(r?.id);
        if (!wait) return;
        this.waiting.delete(r.id);
        wait.done(r);
      });
      w.addEventListener("error", () => this.drop(w));
      this.workers.push(w);
    }
  }

  // A failed worker: its chunks are answered with an error, so that they are compressed here.
  private drop(w: WorkerLike) {
    this.workers = this.workers.filter((x) => x !== w);
    for (const [id, wait] of this.waiting) {
      if (wait.worker !== w) continue;
      this.waiting.delete(id);
      wait.done({ id, error: "worker failed" });
    }
    try {
      w.terminate();
    } catch {
      // already gone
    }
  }

  async deflate(bytes: Uint8Array): Promise<Uint8Array> {
    if (!this.started) this.start();
    if (!this.workers.length) return deflateHere(bytes);
    const worker = this.workers[this.next++ % this.workers.length];
    const id = ++this.id;
    // the worker takes the chunk's buffer; a copy stays here in case it fails
    const copy = bytes.slice();
    const reply = new Promise<DeflateReply>((done) => this.waiting.set(id, { worker, done }));
    try {
      worker.postMessage({ id, bytes: copy } satisfies DeflateRequest, [copy.buffer as ArrayBuffer]);
    } catch {
      this.waiting.delete(id);
      this.drop(worker);
      return deflateHere(bytes);
    }
    const r = await reply;
    return r.bytes instanceof Uint8Array ? r.bytes : deflateHere(bytes);
  }
}

const cores = typeof navigator !== "undefined" && navigator.hardwareConcurrency ? navigator.hardwareConcurrency : 2;
const pool = new DeflatePool(Math.max(1, Math.min(3, cores - 1)));

export function deflate(bytes: Uint8Array): Promise<Uint8Array> {
  return pool.deflate(bytes);
}
