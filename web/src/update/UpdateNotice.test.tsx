// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, expect, it, vi } from "vitest";
import type { ReleaseStatus } from "../shell/api";
import { createNotice, type NoticeDeps } from "./notice";
import { UpdateBanner, UpdatePill } from "./UpdateNotice";

afterEach(cleanup);

function make(s: Partial<ReleaseStatus>, patch: Partial<NoticeDeps> = {}) {
  return createNotice({
    checkUpdate: async () => ({
      current: "0.15.224", latest: "0.15.225", min_supported: null, notes_ar: "إصلاحات", notes_en: null,
      released_at: null, update_available: true, unsupported: false, download_ready: true, ...s,
    }),
    downloadUpdate: () => new Promise(() => undefined),
    cancelUpdate: async () => null,
    applyUpdate: async () => null,
    updateResult: async () => null,
    guard: async () => true,
    flush: async () => undefined,
    sleep: async () => undefined,
    storage: null,
    ...patch,
  });
}

it("an ordinary update is a pill, an important one a banner", async () => {
  const ordinary = make({});
  render(<><UpdatePill n={ordinary} /><UpdateBanner n={ordinary} /></>);
  await act(async () => undefined);
  expect(screen.getByText(/تحديث متاح 0\.15\.225/)).toBeTruthy();
  expect(document.querySelector(".update-banner")).toBeNull();
  cleanup();

  const important = make({ latest: "0.16.0" });
  render(<><UpdatePill n={important} /><UpdateBanner n={important} /></>);
  await act(async () => undefined);
  expect(document.querySelector(".update-banner")).not.toBeNull();
  expect(document.querySelector(".update-pill")).toBeNull();
});

it("a download without a size shows the indefinite text and no MB figures", async () => {
  let report: (done: number, total: number | null) => void = () => undefined;
  const n = make({}, { downloadUpdate: vi.fn((p) => { report = p; return new Promise<string>(() => undefined); }) });
  render(<UpdatePill n={n} />);
  await act(async () => undefined);
  fireEvent.click(screen.getByRole("button", { expanded: false }));
  fireEvent.click(screen.getByText("نزّل التحديث وثبّته"));
  fireEvent.click(screen.getByText("ابدأ التنزيل"));
  await act(async () => report(2_000_000, null));
  expect(screen.getByText("جارٍ التنزيل…")).toBeTruthy();
  expect(document.body.textContent).not.toContain("MB");
});

it("an unsupported version offers no putting off", async () => {
  const n = make({ unsupported: true, update_available: true });
  render(<UpdateBanner n={n} />);
  await act(async () => undefined);
  expect(screen.getByText("هذا الإصدار لم يعد مدعوماً")).toBeTruthy();
  expect(screen.queryByText("ذكّرني لاحقاً")).toBeNull();
});
