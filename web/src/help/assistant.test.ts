import { beforeEach, describe, expect, it, vi } from "vitest";
import { askAssistant, conversation, handOver, showOffer, type Message } from "./assistant";

const ctx = { screen: "takeoff", appVersion: "2.0" };
beforeEach(() => conversation.reset());

async function fill(n: number) {
  const api = { assistant: vi.fn(async () => ({ reply: "جواب" })) };
  for (let i = 0; conversation.get().messages.length < n; i++) await askAssistant(api, `سؤال ${i}`, ctx);
}

describe("assistant", () => {
  it("a conversation of 15 messages sends only the last 12 with the next question", async () => {
    const api = { assistant: vi.fn(async (_b: unknown) => ({ reply: "جواب" })) };
    await fill(15);
    const before = conversation.get().messages;
    await askAssistant(api, "التالي", ctx);
    const sent = (api.assistant.mock.calls.at(-1)![0] as { messages: Message[]; screen: string; app_version: string });
    expect(sent.messages).toHaveLength(12);
    expect(sent.messages.at(-1)).toEqual({ role: "user", content: "التالي" });
    expect(sent.messages.slice(0, 11)).toEqual(before.slice(-11));
    expect(sent).toMatchObject({ screen: "takeoff", app_version: "2.0" });
  });

  it("cuts the input at 2,000 characters and ignores blank input", async () => {
    const api = { assistant: vi.fn(async (_b: unknown) => ({ reply: "ok" })) };
    expect(await askAssistant(api, "   ", ctx)).toBe(false);
    await askAssistant(api, "y".repeat(2500), ctx);
    expect(conversation.get().messages[0].content).toHaveLength(2000);
  });

  it("a failure shows the prefix and message; the support offer appears from four messages", async () => {
    const api = { assistant: vi.fn(async () => { throw { code: "offline", message: "لا اتصال" }; }) };
    await askAssistant(api, "سؤال", ctx);
    expect(conversation.get().error).toBe("تعذّر الرد: لا اتصال");
    expect(showOffer(conversation.get())).toBe(false);
    conversation.reset();
    await fill(4);
    expect(showOffer(conversation.get())).toBe(true);
  });

  it("hands the last 20 messages to support and withdraws the offer", async () => {
    await fill(24);
    const api = { feedback: vi.fn(async (_b: unknown) => ({ ticket: "BRS-9" })) };
    await handOver(api, ctx);
    const body = api.feedback.mock.calls[0][0] as { transcript: Message[]; message: string; type: string };
    expect(body.transcript).toHaveLength(20);
    expect(body.message).toBe("سؤال 0");
    expect(conversation.get().ticket).toBe("BRS-9");
    expect(showOffer(conversation.get())).toBe(false);
  });

  it("a new conversation started while a question is pending does not receive its answer", async () => {
    let answer!: (v: unknown) => void;
    const api = { assistant: vi.fn(() => new Promise((r) => { answer = r; })) };
    const asked = askAssistant(api, "سؤال", ctx);
    conversation.reset();
    answer({ reply: "جواب قديم" });
    await asked;
    expect(conversation.get().messages).toEqual([]);
    expect(conversation.get().pending).toBe(false);
  });
});
