// The assistant conversation: kept in memory for the page's lifetime, so reopening the panel shows it.
import { getLanguage, translate } from "../i18n";
import { errorCode, errorMessage, type Api } from "../shell/api";

export const INPUT_LIMIT = 2000;
export const ASK_WINDOW = 12;
export const HANDOVER_WINDOW = 20;
export const OFFER_AFTER = 4;
// The hand-over feedback type, and the failure code after which support is offered.
export const HANDOVER_TYPE = "assistant";
export const OFFER_SUPPORT_CODE = "assistant_unavailable";

export interface Message {
  role: "user" | "assistant";
  content: string;
}

export interface Conversation {
  messages: Message[];
  pending: boolean;
  error: string;
  offered: boolean;
  offerText: string;
  ticket: string;
  handoverError: string;
}

const empty = (): Conversation => ({ messages: [], pending: false, error: "", offered: false, offerText: "", ticket: "", handoverError: "" });

let state = empty();
// A new conversation started while a question was pending must not receive its answer.
let generation = 0;
const listeners = new Set<() => void>();
const set = (patch: Partial<Conversation>) => {
  state = { ...state, ...patch };
  listeners.forEach((l) => l());
};

export const conversation = {
  get: () => state,
  subscribe(l: () => void) {
    listeners.add(l);
    return () => { listeners.delete(l); };
  },
  reset: () => {
    generation += 1;
    set(empty());
  },
};

export const showOffer = (c: Conversation) => (c.offered || c.messages.length >= OFFER_AFTER) && c.ticket === "";

export interface Context {
  screen: string;
  appVersion: string;
}

const textOf = (v: unknown) => (typeof v === "string" ? v : "");

// Answers whether a question was sent (false when blank or one is pending).
export async function askAssistant(api: Pick<Api, "assistant">, input: string, ctx: Context): Promise<boolean> {
  const question = input.trim().slice(0, INPUT_LIMIT);
  if (question === "" || state.pending) return false;
  const messages: Message[] = [...state.messages, { role: "user", content: question }];
  set({ messages, pending: true, error: "" });
  const mine = generation;
  try {
    const answer = (await api.assistant({
      messages: messages.slice(-ASK_WINDOW), lang: getLanguage(), screen: ctx.screen, app_version: ctx.appVersion,
    })) as Record<string, unknown> | null;
    if (mine !== generation) return true;
    const reply = textOf(answer?.reply) || textOf(answer?.content);
    const handoff = answer?.handoff === true || answer?.escalate === true;
    set({
      messages: reply ? [...state.messages, { role: "assistant", content: reply }] : state.messages,
      pending: false,
      ...(handoff ? { offered: true, offerText: textOf(answer?.handoff_text) } : {}),
    });
  } catch (failure) {
    if (mine !== generation) return true;
    set({
      pending: false,
      error: `${translate("تعذّر الرد")}: ${errorMessage(failure)}`,
      ...(errorCode(failure) === OFFER_SUPPORT_CODE ? { offered: true } : {}),
    });
  }
  return true;
}

export async function handOver(api: Pick<Api, "feedback">, ctx: Context): Promise<void> {
  const first = state.messages.find((m) => m.role === "user")?.content;
  set({ handoverError: "" });
  try {
    const answer = (await api.feedback({
      type: HANDOVER_TYPE,
      message: first ?? translate("طلب مساعدة من المساعد"),
      screen: ctx.screen,
      app_version: ctx.appVersion,
      lang: getLanguage(),
      transcript: state.messages.slice(-HANDOVER_WINDOW),
    })) as Record<string, unknown> | null;
    set({ ticket: textOf(answer?.ticket) || "—", offered: false });
  } catch (failure) {
    set({ handoverError: errorMessage(failure) });
  }
}
