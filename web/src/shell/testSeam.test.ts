// @vitest-environment jsdom
import { afterEach, expect, it } from "vitest";
import { offerToTests } from "./testSeam";

const w = window as unknown as { __BRS_TEST_SEAM__?: unknown };
afterEach(() => delete w.__BRS_TEST_SEAM__);

it("offers nothing unless the window's test script set the seam up, and never into a frozen object", () => {
  offerToTests({ go: () => undefined });
  expect("__BRS_TEST_SEAM__" in window).toBe(false);
  w.__BRS_TEST_SEAM__ = Object.freeze({});
  offerToTests({ go: () => undefined });
  expect(w.__BRS_TEST_SEAM__).toEqual({});
  const seam: Record<string, unknown> = {};
  w.__BRS_TEST_SEAM__ = seam;
  const go = () => undefined;
  offerToTests({ go });
  expect(seam.go).toBe(go);
});
