// Tests open pages relative to the test host that the global setup started.
import { test as base } from "@playwright/test";

export const test = base.extend({
  baseURL: async ({}, use) => {
    const url = process.env.BRS_BASE_URL;
    if (!url) throw new Error("the test host's address is missing: was the global setup run?");
    await use(url);
  },
});

import { expect } from "@playwright/test";

export { expect };

// The test host's own endpoints (scripted dialogs, recorded state), outside the page.
export async function testEndpoint(baseURL: string | undefined, what: string, body?: unknown): Promise<unknown> {
  const r = await fetch(new URL(`__test/${what}`, baseURL), {
    method: "POST",
    headers: { "x-brs-key": process.env.BRS_TOKEN ?? "", "content-type": "application/json" },
    body: body === undefined ? "" : JSON.stringify(body),
  });
  expect(r.status).toBe(200);
  return r.json();
}

