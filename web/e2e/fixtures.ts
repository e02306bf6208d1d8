// Tests open pages relative to the test host that the global setup started.
import { test as base } from "@playwright/test";

export const test = base.extend({
  baseURL: async ({}, use) => {
    const url = process.env.BRS_BASE_URL;
    if (!url) throw new Error("the test host's address is missing: was the global setup run?");
    await use(url);
  },
});

export { expect } from "@playwright/test";
