// Tests open pages relative to the test host that the global setup started.
import { test as base } from "@playwright/test";
import { signInDirectly } from "./service";

export const test = base.extend<{ signedIn: void }>({
  baseURL: async ({}, use) => {
    const url = process.env.BRS_BASE_URL;
    if (!url) throw new Error("the test host's address is missing: was the global setup run?");
    await use(url);
  },
  // Every test starts signed in, whatever an earlier test did to the session (the account tests sign
  // out and in; the fake service forgets sessions when it is reset).
  signedIn: [async ({ baseURL }, use) => {
    if (process.env.BRS_FAKE_ORIGIN) {
      const r = await fetch(new URL("ipc/auth_status", baseURL), {
        method: "POST",
        headers: { "x-brs-key": process.env.BRS_TOKEN ?? "", "content-type": "application/json" },
        body: "{}",
      });
      const status = r.status === 200 ? ((await r.json()) as { logged_in?: boolean }) : {};
      if (status.logged_in !== true) await signInDirectly(baseURL!);
    }
    await use();
    // A test that fails before its dialog opens must not hand its answer to the next test's dialog.
    await fetch(new URL("__test/dialogs-clear", baseURL), {
      method: "POST",
      headers: { "x-brs-key": process.env.BRS_TOKEN ?? "" },
      body: "",
    });
  }, { auto: true }],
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

