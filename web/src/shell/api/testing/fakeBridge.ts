// A recording stand-in for the host's bridge, for tests of the layer.
import type { Bridge, RawBody } from "../transport";

export interface Sent {
  via: "invoke" | "raw" | "binary";
  cmd: string;
  args?: unknown;
  body?: RawBody;
  headers?: Record<string, string>;
}

export type Responder = (sent: Sent) => unknown;

export function fakeBridge(respond: Responder = () => null) {
  const sent: Sent[] = [];
  const listeners = new Map<string, Set<(p: unknown) => void>>();
  const answer = async (s: Sent) => {
    sent.push(s);
    await Promise.resolve();
    return respond(s);
  };
  const bridge: Bridge = {
    kind: "testhost",
    invoke: (cmd, args) => answer({ via: "invoke", cmd, args }),
    invokeRaw: (cmd, body, headers) => answer({ via: "raw", cmd, body, headers }),
    invokeBinary: (cmd, args) => answer({ via: "binary", cmd, args }) as Promise<ArrayBuffer>,
    listen(event, cb) {
      if (!listeners.has(event)) listeners.set(event, new Set());
      listeners.get(event)!.add(cb);
      return () => listeners.get(event)!.delete(cb);
    },
  };
  const emit = (event: string, payload: unknown) => listeners.get(event)?.forEach((cb) => cb(payload));
  const listening = (event: string) => listeners.get(event)?.size ?? 0;
  return { bridge, sent, emit, listening };
}

// A responder that rejects with the given value, as the host does.
export const rejecting = (value: unknown): Responder => () => {
  throw value;
};
