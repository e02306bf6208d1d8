// The fake online service the test host talks to, and the browser's part of a sign-in: the test host
// records the URL it would open; following it reaches the host's loopback listener with the code.
const sleep = (ms: number) => new Promise((r) => setTimeout(r, ms));

async function hostPost(baseURL: string, path: string, body: unknown = {}): Promise<Response> {
  return fetch(new URL(path, baseURL), {
    method: "POST",
    headers: { "x-brs-key": process.env.BRS_TOKEN ?? "", "content-type": "application/json" },
    body: JSON.stringify(body),
  });
}

async function openedUrls(baseURL: string): Promise<string[]> {
  const state = (await (await hostPost(baseURL, "__test/state")).json()) as { urls?: string[] };
  return state.urls ?? [];
}

// Plays the user's browser for the next sign-in page the program opens after `seen` URLs.
export async function completeBrowserSignIn(baseURL: string, seen: number): Promise<void> {
  for (let i = 0; i < 150; i++) {
    const urls = await openedUrls(baseURL);
    if (urls.length > seen) {
      const page = await fetch(urls[urls.length - 1], { redirect: "manual" });
      const back = page.headers.get("location");
      if (!back) throw new Error(`the sign-in page answered ${page.status} without a redirect`);
      await fetch(back);
      return;
    }
    await sleep(100);
  }
  throw new Error("the program opened no sign-in page");
}

export async function openedCount(baseURL: string): Promise<number> {
  return (await openedUrls(baseURL)).length;
}

// Signs the test host in without a page (the global setup, so every screen test starts signed in).
export async function signInDirectly(baseURL: string): Promise<void> {
  const seen = await openedCount(baseURL);
  const call = hostPost(baseURL, "ipc/auth_login");
  await completeBrowserSignIn(baseURL, seen);
  const answer = await call;
  if (answer.status !== 200) throw new Error(`sign-in through the fake service failed: ${await answer.text()}`);
}

export async function fake(path: string, body: unknown = {}): Promise<unknown> {
  const origin = process.env.BRS_FAKE_ORIGIN;
  if (!origin) throw new Error("the fake service's address is missing: was the global setup run?");
  const r = await fetch(`${origin}/__fake/${path}`, {
    method: "POST", headers: { "content-type": "application/json" }, body: JSON.stringify(body),
  });
  if (r.status !== 200) throw new Error(`fake service ${path}: ${r.status}`);
  return r.json();
}
