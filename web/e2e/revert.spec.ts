// Discarding a project's changes through the close flow puts every take-off back as it was stored
// when the project opened, even while the take-offs are still loading and when one failed to load.
import { readdirSync, readFileSync, statSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import type { Page } from "@playwright/test";
import { projectPart } from "../src/takeoff/keys";
import { expect, test } from "./fixtures";
import { newProjectId, openPage, typeLine } from "./helpers";

const doc = (n: number, at: number) => JSON.stringify({ v: 1, meas: Array.from({ length: n }, (_, i) => ({ id: `m${i}`, kind: "count" })), saved_at: at });
const ipc = (page: Page, cmd: string, args: unknown) =>
  page.evaluate(([c, a]) => window.__BRS_IPC__!.invoke(c as string, a as Record<string, unknown>), [cmd, args] as const);

// The stored file of a take-off key, wherever the signed-in profile keeps it.
function fileOf(key: string): string {
  const walk = (dir: string): string | null => {
    for (const name of readdirSync(dir)) {
      const p = join(dir, name);
      if (name === `${key}.json` && dir.endsWith("takeoffs")) return p;
      if (statSync(p).isDirectory()) {
        const found = walk(p);
        if (found) return found;
      }
    }
    return null;
  };
  const found = walk(process.env.BRS_E2E_DATA!);
  if (!found) throw new Error(`no stored take-off ${key}`);
  return found;
}

test("discarding at once, while take-offs load and after one failed to load, keeps every take-off as stored", async ({ page }) => {
  await openPage(page);
  const name = `مشروع التراجع ${Date.now()}`;
  const id = await newProjectId(page, name);
  const keys = ["a", "b", "c"].map((c) => c.repeat(32) + projectPart(id));
  const stored = [doc(3, 1), doc(5, 2), doc(7, 3)];
  for (let i = 0; i < 3; i++) await ipc(page, "takeoff_save", { key: keys[i], json: stored[i] });
  // The second document is damaged on disk: it cannot be read when the project opens.
  const damaged = fileOf(keys[1]!);
  const whole = readFileSync(damaged);
  const bytes = Buffer.from(whole);
  bytes[bytes.length - 3] ^= 0xff;
  writeFileSync(damaged, bytes);
  try {
    // A fresh start, so the project opens with its take-offs stored; their loads are held back.
    await page.reload();
    await page.waitForFunction(() => window.__BRS_READY__ === true);
    let release!: () => void;
    const held = new Promise<void>((r) => (release = r));
    let loads = 0;
    await page.route("**/ipc/takeoff_load", async (route) => {
      // Read now, answered later: the copy holds what was stored, but is still loading.
      loads++;
      const response = await route.fetch();
      await held;
      await route.fulfill({ response });
    });
    await page.getByRole("main").getByRole("button", { name, exact: true }).first().click();
    await expect.poll(() => loads).toBe(3);

    // A price line and a measurement change, then close the tab and do not save.
    await typeLine(page, "خرسانة للقواعد", "م³", "12");
    await page.evaluate(([k, t]) => window.__BRS_IPC__!.invoke("takeoff_save", { key: k, json: t }), [keys[0]!, doc(9, 4)] as const);
    await page.getByRole("tab", { selected: true }).getByRole("button", { name: "أغلق المشروع" }).click();
    const ask = page.getByRole("dialog");
    await expect(ask).toContainText(name);
    await ask.getByRole("button", { name: "لا تحفظ" }).click();
    release();
    await expect(page.getByRole("tab", { name })).toHaveCount(0);
    await page.unroute("**/ipc/takeoff_load");

    await expect.poll(async () => ipc(page, "takeoff_load", { key: keys[0] })).toBe(stored[0]);
    expect(await ipc(page, "takeoff_load", { key: keys[2] })).toBe(stored[2]);
    expect(readFileSync(damaged).equals(bytes)).toBe(true);
    const db = JSON.parse((await ipc(page, "db_load", {})) as string) as { projects: { id: string; lines: unknown[] }[] };
    expect(db.projects.find((p) => p.id === id)?.lines ?? []).toHaveLength(0);
  } finally {
    // The other tests read every stored take-off: the damaged one is mended before they run.
    writeFileSync(damaged, whole);
  }
});
