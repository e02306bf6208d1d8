import { describe, expect, it, vi } from "vitest";
import { encodeWithin, fitSize, LAST_SENT_KEY, REPEAT_MS, sendContact, type KeyValue } from "./contact";

function memory(): KeyValue & { data: Map<string, string> } {
  const data = new Map<string, string>();
  return { data, getItem: (k) => data.get(k) ?? null, setItem: (k, v) => void data.set(k, v) };
}
const ctx = { screen: "project:qty", appVersion: "1.2.3" };
const fail = (code: string) => ({ code, message: "x", status: 0 });

describe("contact form sending", () => {
  it("the same text within five minutes shows the first ticket as a repeat; after that it is sent again", async () => {
    const s = memory();
    const api = { feedback: vi.fn(async () => ({ ticket: "BRS-11" })) };
    const t0 = 1_000_000;
    expect(await sendContact(api, { text: "  البرنامج بطيء  ", type: "complaint" }, ctx, t0, s)).toEqual({ ticket: "BRS-11", repeat: false });
    expect(JSON.parse(s.data.get(LAST_SENT_KEY)!)).toEqual({ text: "البرنامج بطيء", at: t0, ticket: "BRS-11" });
    expect(await sendContact(api, { text: "البرنامج بطيء", type: "complaint" }, ctx, t0 + REPEAT_MS - 1, s)).toEqual({ ticket: "BRS-11", repeat: true });
    expect(api.feedback).toHaveBeenCalledTimes(1);
    api.feedback.mockResolvedValueOnce({ ticket: "BRS-12" });
    expect(await sendContact(api, { text: "البرنامج بطيء", type: "complaint" }, ctx, t0 + REPEAT_MS, s)).toEqual({ ticket: "BRS-12", repeat: false });
    expect(api.feedback).toHaveBeenCalledTimes(2);
  });

  it("sends the cut text with the screen, version and type", async () => {
    const api = { feedback: vi.fn(async (_b: unknown) => ({ ticket: 5 })) };
    await sendContact(api, { text: "x".repeat(4100), type: "help" }, ctx, 0, memory());
    const body = api.feedback.mock.calls[0][0] as Record<string, unknown>;
    expect((body.message as string).length).toBe(4000);
    expect(body).toMatchObject({ screen: "project:qty", app_version: "1.2.3", type: "help" });
    expect(body).not.toHaveProperty("screenshot");
  });

  it("a refused request with a screenshot is sent once more without it; a network failure is not", async () => {
    const api = { feedback: vi.fn(async (_b: unknown): Promise<unknown> => { throw fail("too_large"); }) };
    api.feedback.mockRejectedValueOnce(fail("too_large")).mockResolvedValueOnce({ ticket: "BRS-3" });
    const sent = await sendContact(api, { text: "صورة الخطأ", type: "help", screenshot: "data:image/jpeg;base64,AA" }, ctx, 0, memory());
    expect(sent.ticket).toBe("BRS-3");
    expect(api.feedback.mock.calls[1][0]).not.toHaveProperty("screenshot");

    const offline = { feedback: vi.fn(async () => { throw fail("offline"); }) };
    await expect(sendContact(offline, { text: "صورة الخطأ", type: "help", screenshot: "data:," }, ctx, 0, memory())).rejects.toMatchObject({ code: "offline" });
    expect(offline.feedback).toHaveBeenCalledTimes(1);
  });
});

describe("screenshot", () => {
  it.each([
    [4000, 3000, 1400, 1050],
    [3000, 4000, 1050, 1400],
    [800, 600, 800, 600],
    [1401, 3, 1400, 3],
  ])("%i×%i becomes %i×%i", (w, h, ew, eh) => {
    expect(fitSize(w, h)).toEqual({ width: ew, height: eh });
  });

  it("lowers the quality by 0.1 while too long, not below 0.35", () => {
    const asked: number[] = [];
    encodeWithin((q) => { asked.push(q); return "x".repeat(700_000); });
    expect(asked).toEqual([0.75, 0.65, 0.55, 0.45, 0.35]);
    const once: number[] = [];
    expect(encodeWithin((q) => { once.push(q); return "short"; })).toBe("short");
    expect(once).toEqual([0.75]);
  });
});
