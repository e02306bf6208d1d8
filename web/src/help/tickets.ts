// The ticket store: one per page. It holds the user's support tickets and the unread count, so the
// help button and the panel's tab show the same badge. Polls only while a polling subscriber is shown.
import { getLanguage } from "../i18n";
import { api as defaultApi, errorCode, type Api } from "../shell/api";

export const POLL_MS = 600_000;
// The service answers this code when it offers no tickets to this account.
export const NO_TICKETS_CODE = "not_found";

export interface Reply {
  by: string;
  at: string;
  text: string;
}

export interface Ticket {
  id: string;
  type: string;
  status: string;
  unread: boolean;
  message: string;
  created_at: string;
  updated_at: string;
  replies: Reply[];
}

export interface TicketState {
  available: boolean | null;
  list: Ticket[];
  unread: number;
}

const text = (v: unknown) => (typeof v === "string" ? v : typeof v === "number" ? String(v) : "");
const isRecord = (v: unknown): v is Record<string, unknown> => typeof v === "object" && v !== null && !Array.isArray(v);

export function ticketOf(raw: Record<string, unknown>): Ticket {
  const replies = Array.isArray(raw.replies) ? raw.replies.filter(isRecord) : [];
  return {
    id: text(raw.id),
    type: text(raw.type),
    status: text(raw.status),
    unread: raw.unread === true,
    message: text(raw.message),
    created_at: text(raw.created_at),
    updated_at: text(raw.updated_at),
    replies: replies.map((r) => ({ by: text(r.by), at: text(r.at), text: text(r.text) })),
  };
}

export function stateOf(answer: unknown): TicketState {
  const a = isRecord(answer) ? answer : {};
  const list = (Array.isArray(a.tickets) ? a.tickets : []).filter(isRecord).map(ticketOf);
  const total = typeof a.unread_total === "number" && Number.isFinite(a.unread_total) ? a.unread_total : null;
  return { available: true, list, unread: total ?? list.filter((t) => t.unread).length };
}

export interface TicketStore {
  get(): TicketState;
  subscribe(listener: () => void, poll?: boolean): () => void;
  refresh(): Promise<void>;
  markRead(id: string): void;
  reply(id: string, message: string): Promise<void>;
  // Forgets another account's tickets.
  reset(): void;
}

export function createTicketStore(
  api: Pick<Api, "tickets" | "ticketRead" | "ticketReply"> = defaultApi,
  timers: { every: (fn: () => void, ms: number) => unknown; stop: (t: unknown) => void } = {
    every: (fn, ms) => setInterval(fn, ms),
    stop: (t) => clearInterval(t as ReturnType<typeof setInterval>),
  },
): TicketStore {
  let state: TicketState = { available: null, list: [], unread: 0 };
  let running: Promise<void> | null = null;
  let timer: unknown = null;
  let pollers = 0;
  const listeners = new Set<() => void>();
  const set = (next: TicketState) => {
    state = next;
    listeners.forEach((l) => l());
  };

  const refresh = () => {
    running ??= api.tickets().then(
      (answer) => set(stateOf(answer)),
      (failure) => {
        if (state.available !== true || errorCode(failure) === NO_TICKETS_CODE) set({ available: false, list: [], unread: 0 });
      },
    ).finally(() => { running = null; });
    return running;
  };

  return {
    get: () => state,
    subscribe(listener, poll = false) {
      listeners.add(listener);
      if (poll) {
        pollers += 1;
        if (timer === null) {
          void refresh();
          timer = timers.every(() => void refresh(), POLL_MS);
        }
      }
      return () => {
        listeners.delete(listener);
        if (!poll) return;
        pollers -= 1;
        if (pollers === 0 && timer !== null) {
          timers.stop(timer);
          timer = null;
        }
      };
    },
    refresh,
    markRead(id) {
      const ticket = state.list.find((t) => t.id === id);
      if (!ticket || !ticket.unread) return;
      set({
        ...state,
        list: state.list.map((t) => (t.id === id ? { ...t, unread: false } : t)),
        unread: Math.max(0, state.unread - 1),
      });
      api.ticketRead(id).catch(() => undefined);
    },
    reset() {
      set({ available: null, list: [], unread: 0 });
    },
    async reply(id, message) {
      await api.ticketReply(id, message.trim(), getLanguage());
      await refresh();
    },
  };
}

export const tickets = createTicketStore();
