// The company store against the real native data store of the test host:
// a first run seeds and saves, a change is saved through db_save, and the next
// load reads it back through db_load.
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
  await load(desktopBackend(ch));
  expect(wasStored()).toBe(false);
  const project = current().projects[0]!;
  expect(project.isSample).toBe(true);
  const first = project.lines[0]!;
  saveLine(project.id, { ...first, qty: 123.25, description: "حفر وردم للقواعد – معدّل" });
  await flush();
  await unload();

  // What the native side keeps is the tree as JSON text.
  const stored = await ch.invoke<string>("db_load");
  expect(typeof stored).toBe("string");
  expect(JSON.parse(stored).projects[0].lines[0].qty).toBe(123.25);

  await load(desktopBackend(ch));
  expect(wasStored()).toBe(true);
  const back = current().projects[0]!.lines[0]!;
  expect(back).toMatchObject({ qty: 123.25, description: "حفر وردم للقواعد – معدّل", descEdited: true });
  expect(current().items.filter((i) => i.division === "design")).toHaveLength(4);
  await unload();
});

test("a save the native store refuses keeps the data unsaved and reports its Arabic message", async () => {
  const ch = hostChannel();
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
  expect(JSON.parse(await ch.invoke<string>("db_load")).projects[0].lines[0].qty).toBe(123.25);
  resetForTests();
});
