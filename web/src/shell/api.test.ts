// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { fakeBridge, rejecting, type Responder } from "./api/testing/fakeBridge";

async function loadWith(respond?: Responder) {
  const fake = fakeBridge(respond);
  window.__BRS_IPC__ = fake.bridge;
  const mod = await import("./api");
  return { ...mod, ...fake };
}

beforeEach(() => vi.resetModules());
afterEach(() => {
  delete window.__BRS_IPC__;
});

describe("choosing the implementation at load", () => {
  it("uses the host's bridge when it is present", async () => {
    const { api, isDesktop, sent } = await loadWith(() => ({ version: "0.15.224" }));
    expect(api.mock).toBe(false);
    expect(isDesktop).toBe(true);
    expect(await api.info()).toEqual({ version: "0.15.224" });
    expect(sent.map((s) => s.cmd)).toEqual(["app_info"]);
  });

  it("is the browser preview without one", async () => {
    const { api, isDesktop } = await import("./api");
    expect(api.mock).toBe(true);
    expect(isDesktop).toBe(false);
  });

  it("decides once: a bridge injected later is not used", async () => {
    const { api } = await import("./api");
    window.__BRS_IPC__ = fakeBridge().bridge;
    expect(api.mock).toBe(true);
  });
});

describe("the terms failure", () => {
  const terms = { code: "terms_required", message: "يجب الموافقة على اتفاقية الاستخدام.", status: 403 };

  it("announces brs-open-terms once and still rejects with the record", async () => {
    const { api } = await loadWith(rejecting(terms));
    const seen: Event[] = [];
    const onTerms = (e: Event) => seen.push(e);
    window.addEventListener("brs-open-terms", onTerms);
    try {
      await expect(api.me()).rejects.toBe(terms);
      expect(seen).toHaveLength(1);
      await expect(api.status()).rejects.toBe(terms);
      expect(seen).toHaveLength(2);
    } finally {
      window.removeEventListener("brs-open-terms", onTerms);
    }
  });

  it("other failures announce nothing", async () => {
    const { api } = await loadWith(rejecting({ code: "offline", message: "تعذّر الاتصال", status: 0 }));
    let announced = false;
    const onTerms = () => (announced = true);
    window.addEventListener("brs-open-terms", onTerms);
    await expect(api.me()).rejects.toMatchObject({ code: "offline" });
    window.removeEventListener("brs-open-terms", onTerms);
    expect(announced).toBe(false);
  });
});

describe("raw-body commands outside api", () => {
  it("saveFile sends the bytes with the encoded target path; tenderWriteFiles the files in one body with NFC names", async () => {
    const { raw, sent } = await loadWith(() => null);
    const bytes = new Uint8Array([0x50, 0x4b, 3, 4]);
    await raw.saveFile("C:\\عروض\\عرض سعر.xlsx", bytes);
    await raw.tenderWriteFiles("0a1b2c", [{ rel: "مقاول/\u0627\u0653خر.pdf", bytes }, { rel: "ب.xlsx", bytes: new Uint8Array([9]) }]);
    expect(sent.map((s) => [s.via, s.cmd, s.headers])).toEqual([
      ["raw", "save_file", { "x-path": encodeURIComponent("C:\\عروض\\عرض سعر.xlsx") }],
      ["raw", "tender_write_files", { "x-export": "0a1b2c" }],
    ]);
    expect(sent[0].body).toBe(bytes);
    const body = sent[1].body as Uint8Array;
    const listLength = new DataView(body.buffer, body.byteOffset).getUint32(0, true);
    const list = JSON.parse(new TextDecoder().decode(body.subarray(4, 4 + listLength)));
    expect(list).toEqual([{ rel: "مقاول/آخر.pdf", size: 4 }, { rel: "ب.xlsx", size: 1 }]);
    expect([...body.subarray(4 + listLength)]).toEqual([0x50, 0x4b, 3, 4, 9]);
  });
});
