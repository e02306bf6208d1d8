import { describe, expect, it } from "vitest";
import { BackupKeeper, BACKUP_EVERY_MS } from "./backups";
import { memoryTakeoffs } from "./testing";

const KEY = "a".repeat(64);
const meas = (n: number) => Array.from({ length: n }, (_, i) => ({ id: `m${i}` }));

describe("take-off backups", () => {
  it("moves carried backups to the native store and lists them with the native ones", async () => {
    const t = memoryTakeoffs();
    await t.backupSave(KEY, 100, 1, JSON.stringify(meas(1)));
    const k = new BackupKeeper(t, KEY);
    const list = await k.moveEmbedded([{ at: 200, meas: meas(2) }, { meas: meas(3) }, { at: 300 }], 999);
    expect(list).toEqual([{ at: 100, n: 1 }, { at: 200, n: 2 }, { at: 999, n: 3 }]);
    expect(k.held()).toEqual([]);
  });

  it("keeps refused ones in memory, lists them, and restores them from there", async () => {
    const t = memoryTakeoffs();
    t.failBackup = { code: "file", message: "تعذّر حفظ النسخة الاحتياطية: disk" };
    const k = new BackupKeeper(t, KEY);
    expect(await k.moveEmbedded([{ at: 50, meas: meas(2) }], 1)).toEqual([{ at: 50, n: 2 }]);
    expect(k.held()).toEqual([{ at: 50, meas: meas(2) }]);
    expect(await k.restore(50)).toEqual(meas(2));
  });

  it("backs up at most every ten minutes, never an unchanged list, and retries after a failure", async () => {
    const t = memoryTakeoffs();
    const k = new BackupKeeper(t, KEY);
    await k.beforeSave([], 0);
    expect(k.list).toEqual([]);
    await k.beforeSave(meas(1), 1000);
    await k.beforeSave(meas(2), 1000 + BACKUP_EVERY_MS);
    expect(k.list).toEqual([{ at: 1000, n: 1 }]);
    const later = 1001 + BACKUP_EVERY_MS;
    await k.beforeSave(meas(1), later);
    // Unchanged since the last backup: none.
    expect(k.list).toHaveLength(1);
    t.failBackup = "down";
    await k.beforeSave(meas(2), later);
    expect(k.list).toHaveLength(1);
    expect(k.held()).toEqual([{ at: later, meas: meas(2) }]);
    t.failBackup = undefined;
    await k.beforeSave(meas(2), later + 5);
    expect(k.list).toEqual([{ at: 1000, n: 1 }, { at: later + 5, n: 2 }]);
  });

  it("refuses a backup that is not an item list", async () => {
    const t = memoryTakeoffs();
    await t.backupSave(KEY, 7, 1, '{"meas":[]}');
    const k = new BackupKeeper(t, KEY);
    await expect(k.restore(7)).rejects.toMatchObject({ code: "bad_backup" });
    await expect(k.restore(8)).rejects.toMatchObject({ code: "bad_backup" });
  });
});
