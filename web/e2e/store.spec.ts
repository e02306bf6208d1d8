// The company store against the real native data store of the test host: a
// change is saved through db_save and the next load reads it back through db_load.
import { saveLine } from "../src/data/actions";
import { desktopBackend } from "../src/data/backends";
import { current, flush, isDirty, load, resetForTests, storageInfo, unload, wasStored } from "../src/data/store";
import { expect, test } from "./fixtures";

function hostChannel() {
  const base = process.env.BRS_BASE_URL!;
  const token = process.env.BRS_TOKEN!;
  return {
    async invoke<T>(cmd: string, args: object = {}): Promise<T> {
      const r = await fetch(new URL(`ipc/${encodeURIComponent(cmd)}`, base), {
        method: "POST",
        headers: { "x-brs-key": token, "content-type": "application/json" },
        body: JSON.stringify(args),
      });
      const value = await r.json();
      if (!r.ok) throw value;
      return value as T;
    },
  };
}

test("the company store saves and loads through the native store", async () => {
  const ch = hostChannel();
  resetForTests();
  // The page itself may have loaded (and seeded) the company before this test.
  await load(desktopBackend(ch));
  const project = current().projects[0]!;
  const first = project.lines[0]!;
  const qty = 100 + Math.round(Math.random() * 1e6) / 100;
  saveLine(project.id, { ...first, qty, description: `${first.description} – معدّل` });
  await flush();
  await unload();

  // What the native side keeps is the tree as JSON text.
  const stored = await ch.invoke<string>("db_load");
  expect(typeof stored).toBe("string");
  expect(JSON.parse(stored).projects[0].lines[0].qty).toBe(qty);

  await load(desktopBackend(ch));
  expect(wasStored()).toBe(true);
  const back = current().projects[0]!.lines[0]!;
  expect(back).toMatchObject({ qty, description: `${first.description} – معدّل`, descEdited: true });
  // The four seeded design services (other tests may add design lines of their own, without a code).
  expect(current().items.filter((i) => i.division === "design" && i.code)).toHaveLength(4);
  await unload();
});

test("a save the native store refuses keeps the data unsaved and reports its Arabic message", async () => {
  const ch = hostChannel();
  const before = await ch.invoke<string>("db_load");
  const refusing = desktopBackend({
    invoke: <T,>(cmd: string, args?: object) => (cmd === "db_save" ? ch.invoke<T>(cmd, { json: "{not json" }) : ch.invoke<T>(cmd, args)),
  });
  resetForTests();
  await load(refusing);
  expect(storageInfo().error).toMatch(/[\u0600-\u06FF]/);
  expect(isDirty()).toBe(true);
  const refused = await flush().then(() => null, (e: unknown) => e);
  expect(typeof refused).toBe("string");
  expect(isDirty()).toBe(true);
  // The stored company is untouched.
  expect(await ch.invoke<string>("db_load")).toBe(before);
  resetForTests();
});
