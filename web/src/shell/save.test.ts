import { describe, expect, it, vi } from "vitest";
import { besideName, createSaveService, safeName, type SaveHost } from "./save";
import type { Channel } from "./api/transport";

function host(desktop: boolean, answers: Record<string, unknown> = {}) {
  const calls: Array<[string, unknown]> = [];
  const order: string[] = [];
  const channel = {
    invoke: vi.fn(async (cmd: string, args?: object) => {
      calls.push([cmd, args]);
      const a = answers[cmd];
      if (a instanceof Error) throw a;
      return typeof a === "function" ? a(args) : a ?? null;
    }),
  } as unknown as Channel;
  const h: SaveHost = {
    channel,
    desktop,
    saveFile: vi.fn(async (path: string) => { order.push(`write ${path}`); }),
    download: vi.fn(),
    announce: vi.fn(),
  };
  return { h, calls, order };
}

describe("safeName", () => {
  it.each([
    ['عرض سعر: فيلا/الرياض * "نهائي"', "عرض سعر فيلا الرياض نهائي"],
    ["  a\t\tb  ", "a b"],
    ["x".repeat(100), "x".repeat(80)],
    ["::**", "ملف"],
    ["", "ملف"],
  ])("%s", (text, name) => expect(safeName(text)).toBe(name));
});

it.each([
  ["plan.dxf", "-rooms.csv", "plan-rooms.csv"],
  ["a.b.pdf", " مع الكميات.pdf", "a.b مع الكميات.pdf"],
  ["README", ".txt", "README.txt"],
])("besideName(%s, %s)", (name, suffix, out) => expect(besideName(name, suffix)).toBe(out));

describe("the save service on the desktop", () => {
  const filter = { name: "Excel", extensions: ["xlsx"] };

  it("picks, writes and announces; answers the name and path", async () => {
    const { h, calls } = host(true, { pick_save: "/home/u/عرض سعر.xlsx" });
    const s = createSaveService(h);
    await expect(s.saveBytesAt("عرض.xlsx", new Uint8Array([1]), filter)).resolves.toEqual({
      name: "عرض سعر.xlsx", path: "/home/u/عرض سعر.xlsx",
    });
    expect(calls[0]).toEqual(["pick_save", { defaultName: "عرض.xlsx", filterName: "Excel", extensions: ["xlsx"] }]);
    expect(h.saveFile).toHaveBeenCalledWith("/home/u/عرض سعر.xlsx", new Uint8Array([1]));
    expect(h.announce).toHaveBeenCalledWith({ name: "عرض سعر.xlsx", path: "/home/u/عرض سعر.xlsx" });
    await expect(s.saveBytes("b.xlsx", new Uint8Array(), filter)).resolves.toBe("عرض سعر.xlsx");
  });

  it("cancel answers null, writes nothing and shows no notice", async () => {
    const { h } = host(true, { pick_save: null });
    const s = createSaveService(h);
    await expect(s.saveBytesAt("a.xlsx", new Uint8Array(), filter)).resolves.toBeNull();
    await expect(s.savePdfHtml("a.pdf", "<p>", false)).resolves.toBeNull();
    expect(h.saveFile).not.toHaveBeenCalled();
    expect(h.announce).not.toHaveBeenCalled();
  });

  it("a failed write reaches the caller and the next save still runs", async () => {
    const { h } = host(true, { pick_save: "/t/a.xlsx" });
    (h.saveFile as ReturnType<typeof vi.fn>).mockRejectedValueOnce({ code: "write", message: "تعذّرت الكتابة: x" });
    const s = createSaveService(h);
    await expect(s.saveBytesAt("a.xlsx", new Uint8Array(), filter)).rejects.toMatchObject({ code: "write" });
    expect(h.announce).not.toHaveBeenCalled();
    await expect(s.saveBytesAt("a.xlsx", new Uint8Array(), filter)).resolves.toMatchObject({ name: "a.xlsx" });
  });

  it("saves one after another in call order", async () => {
    let n = 0;
    const { h, order } = host(true, { pick_save: () => `/t/${++n}.xlsx` });
    const s = createSaveService(h);
    await Promise.all([1, 2, 3].map(() => s.saveBytes("x.xlsx", new Uint8Array(), filter)));
    expect(order).toEqual(["write /t/1.xlsx", "write /t/2.xlsx", "write /t/3.xlsx"]);
  });

  it("saves beside an opened file through allow_beside, without a notice", async () => {
    const { h, calls } = host(true, { allow_beside: "/p/plan-rooms.csv" });
    const s = createSaveService(h);
    await expect(s.saveBeside({ path: "/p/plan.dxf", name: "plan.dxf" }, "-rooms.csv", new Uint8Array())).resolves.toBe("plan-rooms.csv");
    expect(calls).toEqual([["allow_beside", { base: "/p/plan.dxf", name: "plan-rooms.csv" }]]);
    expect(h.saveFile).toHaveBeenCalledWith("/p/plan-rooms.csv", new Uint8Array());
    expect(h.announce).not.toHaveBeenCalled();
    await s.saveBeside({ name: "dropped.dxf" }, ".csv", new Uint8Array());
    expect(h.download).toHaveBeenCalledWith("dropped.csv", new Uint8Array());
  });

  it("prints HTML to the chosen PDF and announces it; reveal goes to reveal_saved", async () => {
    const { h, calls } = host(true, { pick_save: "/d/عرض.pdf" });
    const s = createSaveService(h);
    await expect(s.savePdfHtml("عرض.pdf", "<h1>x</h1>", true)).resolves.toEqual({ name: "عرض.pdf", path: "/d/عرض.pdf" });
    expect(calls[0]).toEqual(["pick_save", { defaultName: "عرض.pdf", filterName: "مستند PDF", extensions: ["pdf"] }]);
    expect(calls[1]).toEqual(["save_pdf_html", { html: "<h1>x</h1>", path: "/d/عرض.pdf", landscape: true }]);
    await s.revealSaved("/d/عرض.pdf");
    expect(calls[2]).toEqual(["reveal_saved", { path: "/d/عرض.pdf" }]);
  });
});

describe("the save service in a plain browser", () => {
  it("downloads under the default name and announces it without a path; PDF does nothing", async () => {
    const { h, calls } = host(false);
    const s = createSaveService(h);
    await expect(s.saveBytesAt("a.xlsx", new Uint8Array([7]), { name: "x", extensions: [] })).resolves.toEqual({ name: "a.xlsx" });
    expect(h.download).toHaveBeenCalledWith("a.xlsx", new Uint8Array([7]));
    expect(h.announce).toHaveBeenCalledWith({ name: "a.xlsx" });
    await expect(s.savePdfHtml("a.pdf", "", false)).resolves.toBeNull();
    expect(calls).toEqual([]);
  });
});
