// @vitest-environment jsdom
import { execFileSync } from "node:child_process";
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { cleanup, fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import { afterAll, afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { python } from "../../boq/fixtures/generated";
import { current, load, resetForTests } from "../../data/store";
import { emptyCompany, memoryBackend, project } from "../../data/testing";
import { mergeIntoTender, readBillFile, type BillStore } from "../bill";
import { withTrades } from "../importBills";
import { loadTender, newTender, tenderJson, tenderKey, type TenderDoc } from "../store";
import { withUnplacedRow } from "../testing/sampleBill";
import { TenderSplit, type SplitDeps } from "./TenderSplit";

const CSV = withUnplacedRow("أعمال غامضة متفرقة");

const dir = mkdtempSync(path.join(tmpdir(), "brs-split-"));
afterAll(() => rmSync(dir, { recursive: true, force: true }));
beforeEach(async () => {
  resetForTests();
  localStorage.clear();
  await load(memoryBackend(emptyCompany({ projects: [project("p1", [])], parties: [{ id: "c1", kind: "contractor", name: "شركة الخرسانة", divisions: ["structural"] }] })));
});
afterEach(() => { cleanup(); resetForTests(); });

async function tender(): Promise<TenderDoc> {
  const wb = await readBillFile(new TextEncoder().encode(CSV), "boq.csv");
  const merged = mergeIntoTender(newTender() as unknown as BillStore, [wb]);
  return withTrades({ ...newTender(), ...merged.store } as unknown as TenderDoc);
}

function deps(saved: Map<string, string>, lockAfter: number | null = null) {
  const files = new Map<string, Uint8Array>();
  let lock = lockAfter;
  const d: SplitDeps & { files: typeof files; unlock(): void } = {
    store: { load: async (k) => saved.get(k) ?? null, save: async (k, json) => (saved.set(k, json), null) },
    writer: {
      pickOutput: async () => ({ id: "out" }),
      begin: async (_o, name) => ({ id: "e1", name, path: `/tmp/${name}` }),
      writeFiles: async (_id, batch) => {
        const written: string[] = [];
        for (const { rel, bytes } of batch) {
          if (lock !== null && files.size >= lock) throw { code: "locked", message: "locked", details: { written } };
          files.set(rel, bytes);
          written.push(rel);
        }
        return { written };
      },
    },
    reveal: vi.fn(async () => null),
    now: () => new Date("2027-01-05T09:00:00Z"),
    newId: () => "new-contractor",
    useFolder: () => null,
    readBytes: async () => new Uint8Array(),
    learn: vi.fn(),
    pdfTexts: async () => [],
    pdfPicture: async () => new Blob(["x"]),
    useAdvancedKey: () => "brs-tender-adv:local:",
    desktop: true,
    download: vi.fn(),
    files,
    unlock: () => { lock = null; },
  };
  return d;
}

/** Each item row of a request workbook as its description and reference, read by openpyxl. */
function itemsOf(file: string): string[] {
  const code = "import sys,re,openpyxl\nws=openpyxl.load_workbook(sys.argv[1]).worksheets[0]\nfor r in ws.iter_rows(values_only=True):\n  v=[c for c in r]\n  if v and isinstance(v[-1],str) and re.match(r'^J-\\d{5}$',v[-1]): print(f'{v[2]}|{v[-1]}')";
  return execFileSync(python(), ["-c", code, file], { encoding: "utf8" }).trim().split("\n");
}

/** The walk over the row nobody could place, giving it the first trade the search finds. */
function reviewUnplaced(search: string, pick: RegExp) {
  const none = screen.getAllByTestId("split-trade").find((li) => li.textContent?.includes("بلا حرفة"))!;
  fireEvent.click(within(none).getByRole("button", { name: /راجع/ }));
  fireEvent.change(screen.getByRole("searchbox", { name: "ابحث عن حرفة" }), { target: { value: search } });
  fireEvent.click(screen.getAllByRole("button", { name: pick })[0]);
}

describe("tender split screen", () => {
  it("reviews a row, assigns a contractor and exports one workbook per trade that another program reads", async () => {
    const saved = new Map([[tenderKey("p1"), tenderJson(await tender())]]);
    const d = deps(saved);
    render(<TenderSplit route={{ page: "tender-split", projectId: "p1" }} go={() => {}} deps={d} />);
    await screen.findAllByTestId("split-trade");
    // The row nobody could place is reviewed first.
    reviewUnplaced("كهربائ", /الكهرباء|الأعمال الكهربائية/);
    await waitFor(() => expect(screen.queryByTestId("split-walk")).toBeNull());
    expect(screen.queryAllByTestId("split-trade").some((li) => li.textContent?.includes("بلا حرفة"))).toBe(false);

    fireEvent.click(screen.getByRole("tab", { name: "المقاولون والتصدير" }));
    expect(screen.getByTestId("split-status").textContent).toBe("كل البنود موزعة ✓");
    const concRow = screen.getAllByTestId("split-recon-row").find((tr) => tr.textContent?.includes("52.5"))!;
    fireEvent.change(within(concRow).getByRole("combobox", { name: "أضف مقاولاً" }), { target: { value: "c1" } });
    await waitFor(() => expect(within(concRow).getByText(/شركة الخرسانة/)).toBeTruthy());

    fireEvent.click(screen.getByRole("button", { name: "صدّر طلبات العروض" }));
    await screen.findByTestId("split-result", {}, { timeout: 15_000 });
    const rels = [...d.files.keys()].sort();
    // A workbook per package and contractor in the package's folder, and the reconciliation workbook.
    expect(rels).toHaveLength(3);
    expect(rels).toContain("00-المطابقة.xlsx");
    const concRel = rels.find((r) => r.endsWith(" - شركة الخرسانة.xlsx"))!;
    expect(concRel).toMatch(/^\d\d-[^/]+\/[^/]+ - شركة الخرسانة\.xlsx$/);
    expect(rels.filter((r) => r !== concRel && r !== "00-المطابقة.xlsx")).toHaveLength(1);

    const file = path.join(dir, "conc.xlsx");
    writeFileSync(file, d.files.get(concRel)!);
    expect(itemsOf(file)).toEqual(["خرسانة مسلحة للقواعد|J-00001", "خرسانة مسلحة للأعمدة|J-00002"]);

    // The choices are saved with the tender when the shell asks open work to save.
    window.dispatchEvent(new Event("brs-takeoff-flush"));
    await waitFor(async () => expect((await loadTender(d.store, "p1"))?.parties["t:conc"]).toEqual(["c1"]));
  });

  it("places the other rows of the same words as soon as the user's decision teaches the learned map", async () => {
    const csv = ["م,الوصف,الوحدة,الكمية", "1,قطع ويدجت مخصصة للواجهة,عدد,4", "2,قطع ويدجت مخصصة للواجهة 20 مم,عدد,6"].join("\n");
    const merged = mergeIntoTender(newTender() as unknown as BillStore, [await readBillFile(new TextEncoder().encode(csv), "boq.csv")]);
    const saved = new Map([[tenderKey("p1"), tenderJson(withTrades({ ...newTender(), ...merged.store } as unknown as TenderDoc))]]);
    const d = deps(saved);
    render(<TenderSplit route={{ page: "tender-split", projectId: "p1" }} go={() => {}} deps={d} />);
    await screen.findAllByTestId("split-trade");
    expect(screen.getAllByRole("status")[0].textContent).toBe("بندان يحتاجان رأيك");
    reviewUnplaced("كهربائ", /الكهرباء|الأعمال الكهربائية/);
    // The decision taught the words the second row shares, which places it: the walk skips it and ends.
    expect(d.learn).toHaveBeenCalledWith([["قطع ويدجت مخصصه واجهه", "elec"]]);
    await waitFor(() => expect(screen.getByText("انتهت المراجعة", { exact: false })).toBeTruthy());
    expect(screen.queryByTestId("split-walk")).toBeNull();
    expect(screen.getAllByRole("status")[0].textContent).toBe("كل البنود لها حرفة");
  });

  it("picks a suggested trade with its digit while the trade search has the focus", async () => {
    const t = await tender();
    const footing = t.rows.find((r) => r.text === "خرسانة مسلحة للقواعد")!.id as string;
    // A numbering already chosen keeps the stored assignments as they are on opening.
    const doc = { ...t, numbering: "other", assign: { ...t.assign, [footing]: { trade: "conc", src: "rule", conf: "likely", rule: "rw", conflict: ["mason"] } } };
    const saved = new Map([[tenderKey("p1"), tenderJson(doc as TenderDoc)]]);
    const d = deps(saved);
    render(<TenderSplit route={{ page: "tender-split", projectId: "p1" }} go={() => {}} deps={d} />);
    const conc = (await screen.findAllByTestId("split-trade")).find((li) => [...li.querySelectorAll("button")].some((b) => b.textContent?.startsWith("راجع")) && !li.textContent?.includes("بلا حرفة"))!;
    fireEvent.click(within(conc).getByRole("button", { name: /راجع/ }));
    const search = screen.getByRole("searchbox", { name: "ابحث عن حرفة" });
    expect(document.activeElement).toBe(search);
    fireEvent.keyDown(search, { key: "2" });
    window.dispatchEvent(new Event("brs-takeoff-flush"));
    await waitFor(async () => expect((await loadTender(d.store, "p1"))?.assign[footing]).toMatchObject({ trade: "mason", src: "user" }));
  });

  it("undoes a review decision with Ctrl+Z and finishes a locked export with the retry", async () => {
    const saved = new Map([[tenderKey("p1"), tenderJson(await tender())]]);
    const d = deps(saved, 1);
    render(<TenderSplit route={{ page: "tender-split", projectId: "p1" }} go={() => {}} deps={d} />);
    await screen.findAllByTestId("split-trade");
    const none = () => screen.queryAllByTestId("split-trade").find((li) => li.textContent?.includes("بلا حرفة"));
    fireEvent.click(within(none()!).getByRole("button", { name: /راجع/ }));
    fireEvent.change(screen.getByRole("searchbox", { name: "ابحث عن حرفة" }), { target: { value: "كهربائ" } });
    fireEvent.click(screen.getAllByRole("button", { name: /الكهرباء|الأعمال الكهربائية/ })[0]);
    await waitFor(() => expect(none()).toBeUndefined());
    expect(d.learn).toHaveBeenLastCalledWith([[expect.any(String), "elec"]]);
    fireEvent.keyDown(window, { key: "z", ctrlKey: true });
    // The undo stepped the finished walk back to the row it undid.
    await waitFor(() => expect(screen.getByTestId("split-walk").textContent).toContain("أعمال غامضة متفرقة"));
    fireEvent.click(screen.getByRole("button", { name: "أنهِ المراجعة" }));
    await waitFor(() => expect(none()).toBeTruthy());
    fireEvent.click(screen.getByRole("button", { name: "إعادة (Ctrl+Y)" }));
    await waitFor(() => expect(none()).toBeUndefined());

    fireEvent.click(screen.getByRole("tab", { name: "المقاولون والتصدير" }));
    fireEvent.click(screen.getByRole("button", { name: "صدّر طلبات العروض" }));
    const result = await screen.findByTestId("split-result", {}, { timeout: 15_000 });
    expect(within(result).getByRole("alert").textContent).toMatch(/مقفل.*لم يُحفظ بعد\./);
    d.unlock();
    fireEvent.click(within(result).getByRole("button", { name: "أعد المحاولة للباقي" }));
    await waitFor(() => expect(screen.queryByRole("button", { name: "أعد المحاولة للباقي" })).toBeNull());
    expect(d.files.size).toBe(3);
  });

  it("copies each trade's drawings beside its request files and names a drawing too big to copy", async () => {
    const start = { ...(await tender()), dwg: { pick: { "t:conc": ["Gone/old.pdf"] }, off: [], ok: {} } };
    const saved = new Map([[tenderKey("p1"), tenderJson(start)]]);
    const d = deps(saved);
    const folder = [
      { path: "/f/Struct/S-101 foundation plan.pdf", name: "S-101 foundation plan.pdf", rel: "Struct/S-101 foundation plan.pdf", size: 3 },
      { path: "/f/Struct/S-102 raft.pdf", name: "S-102 raft.pdf", rel: "Struct/S-102 raft.pdf", size: 60 * 1024 * 1024 },
      { path: "/f/MEP/E-201 lighting layout.pdf", name: "E-201 lighting layout.pdf", rel: "MEP/E-201 lighting layout.pdf", size: 3 },
    ];
    const read = vi.fn(async (f: { name: string }) => new TextEncoder().encode(f.name));
    render(<TenderSplit route={{ page: "tender-split", projectId: "p1", step: 2 }} go={() => {}} deps={{ ...d, useFolder: () => folder, readBytes: read }} />);
    await screen.findAllByTestId("split-recon-row");
    // The drawing too big to copy is named before anything is exported.
    expect(screen.getByTestId("not-copied").textContent).toBe("لا تُنسخ لكبرها (أكثر من ٥٠ ميغابايت): S-102 raft.pdf");
    fireEvent.click(screen.getByRole("button", { name: "المخططات (3)" }));
    const panel = screen.getByTestId("drawings-panel");
    expect(within(panel).getAllByTestId("drawing-row")).toHaveLength(3);
    // The user takes the lighting layout away from the electrical package.
    const elecBox = within(panel).getAllByRole("checkbox").find((c) => c.getAttribute("aria-label")?.endsWith("E-201 lighting layout.pdf") && c.getAttribute("aria-label")?.includes("الكهربائية"))!;
    expect((elecBox as HTMLInputElement).checked).toBe(true);
    fireEvent.click(elecBox);
    await waitFor(() => expect((elecBox as HTMLInputElement).checked).toBe(false));
    fireEvent.click(within(panel).getByRole("button", { name: "تراجع" }));
    await waitFor(() => expect((elecBox as HTMLInputElement).checked).toBe(true));
    fireEvent.click(elecBox);
    await waitFor(() => expect((elecBox as HTMLInputElement).checked).toBe(false));
    // The pick of a drawing no longer in the folder was dropped.
    await waitFor(async () => expect((await loadTender(d.store, "p1"))?.dwg?.pick).toEqual({}), { timeout: 3000 });
    // The unassigned row blocks the export until it has a trade; give it one here.
    fireEvent.click(screen.getByRole("tab", { name: "مراجعة الحرف" }));
    reviewUnplaced("خرسان", /خرسان/);
    fireEvent.click(screen.getByRole("tab", { name: "المقاولون والتصدير" }));
    fireEvent.click(await screen.findByRole("button", { name: "صدّر طلبات العروض" }));
    const result = await screen.findByTestId("split-result", {}, { timeout: 15_000 });
    const rels = [...d.files.keys()];
    expect(rels.filter((r) => r.includes("/المخططات/"))).toEqual([expect.stringMatching(/^[^/]+\/المخططات\/S-101 foundation plan\.pdf$/)]);
    expect(read).toHaveBeenCalledTimes(1);
    expect(result.textContent).toContain("لا تُنسخ لكبرها (أكثر من ٥٠ ميغابايت): S-102 raft.pdf");
  });

  it("tells why a drawing got its discipline and ticks the drawings the user confirmed", async () => {
    const saved = new Map([[tenderKey("p1"), tenderJson(await tender())]]);
    const folder = [
      { path: "/f/Electrical/layout.pdf", name: "layout.pdf", rel: "Electrical/layout.pdf", size: 3 },
      { path: "/f/misc/scan.pdf", name: "scan.pdf", rel: "misc/scan.pdf", size: 3 },
    ];
    render(<TenderSplit route={{ page: "tender-split", projectId: "p1", step: 2 }} go={() => {}} deps={{ ...deps(saved), useFolder: () => folder }} />);
    await screen.findAllByTestId("split-recon-row");
    fireEvent.click(screen.getByRole("button", { name: "المخططات (2)" }));
    fireEvent.click(screen.getByRole("checkbox", { name: "ما يحتاج نظرة فقط" }));
    const chip = (name: string) => within(screen.getAllByTestId("drawing-row").find((r) => r.textContent?.includes(name))!).getByTestId("level-chip");
    expect(chip("layout.pdf").textContent).toContain("من مجلدها: Electrical");
    expect(chip("scan.pdf").textContent).toContain("لم يُعرف");
    fireEvent.click(within(screen.getAllByTestId("drawing-row").find((r) => r.textContent?.includes("scan.pdf"))!).getByRole("button", { name: "أكّد" }));
    await waitFor(() => expect(chip("scan.pdf").textContent).toMatch(/✓$/));
  });

  it("gives a heading's rows a trade, confirms a trade's rows and takes a total row as an item", async () => {
    const withTotal = CSV + "\n,المجموع الكلي,,";
    const wb = await readBillFile(new TextEncoder().encode(withTotal + ",\n"), "boq.csv");
    const merged = mergeIntoTender(newTender() as unknown as BillStore, [wb]);
    const doc = withTrades({ ...newTender(), ...merged.store } as unknown as TenderDoc);
    const saved = new Map([[tenderKey("p1"), tenderJson(doc)]]);
    const d = deps(saved);
    render(<TenderSplit route={{ page: "tender-split", projectId: "p1" }} go={() => {}} deps={d} />);
    await screen.findAllByTestId("split-trade");
    fireEvent.click(screen.getByRole("button", { name: "العناوين" }));
    const misc = screen.getAllByTestId("split-head").find((li) => li.textContent?.includes("أعمال متنوعة"))!;
    fireEvent.click(within(misc).getByRole("button", { name: "▸" }));
    expect(within(misc).getByText(/أعمال غامضة متفرقة/)).toBeTruthy();
    fireEvent.change(screen.getByRole("combobox", { name: "حرفة العنوان «3 أعمال متنوعة»" }), { target: { value: "paint" } });
    await waitFor(() => expect(screen.queryAllByTestId("split-trade").some((li) => li.textContent?.includes("بلا حرفة"))).toBe(false));
    const concHead = screen.getAllByTestId("split-head").find((li) => li.textContent?.includes("أعمال الخرسانة"))!;
    fireEvent.click(within(concHead).getByRole("checkbox", { name: "حدّد العنوان" }));
    fireEvent.click(screen.getByRole("button", { name: "أكّد حرفة بنود العناوين المحددة" }));
    expect(await screen.findByText("أُكّدت حرفة بندان.")).toBeTruthy();
    const conc = screen.getAllByTestId("split-trade").find((li) => li.textContent?.includes("خرسان"))!;
    fireEvent.click(within(conc).getByRole("button", { name: "أكّد حرفة بنودها" }));
    expect(await screen.findByText("أُكّدت حرفة 0 بند.")).toBeTruthy();
    fireEvent.click(screen.getByRole("tab", { name: "المقاولون والتصدير" }));
    const before = Number(screen.getAllByRole("row").at(-1)!.children[1].textContent);
    fireEvent.click(screen.getByRole("button", { name: "هذا بند" }));
    await waitFor(() => expect(Number(screen.getAllByRole("row").at(-1)!.children[1].textContent)).toBe(before + 1));
    await waitFor(async () => {
      const stored = (await loadTender(d.store, "p1"))!;
      expect(stored.asItem).toHaveLength(1);
      expect(Object.values(stored.headTrade)).toEqual(["paint"]);
      expect(Object.keys(stored.ok ?? {})).toHaveLength(2);
    }, { timeout: 3000 });
  });

  it("in advanced mode makes a package of the unassigned row, exports it as its own folder, and reopens in advanced mode", async () => {
    const saved = new Map([[tenderKey("p1"), tenderJson(await tender())]]);
    const d = deps(saved);
    const view = render(<TenderSplit route={{ page: "tender-split", projectId: "p1" }} go={() => {}} deps={d} />);
    await screen.findAllByTestId("split-trade");
    fireEvent.click(screen.getByRole("checkbox", { name: "خيارات متقدمة" }));
    expect(screen.getAllByRole("tab").slice(0, 4).map((t) => t.textContent)).toEqual(["الملفات", "البنود والحزم", "المقاولون والتصدير", "الردود والمقارنة"]);
    fireEvent.click(screen.getByRole("radio", { name: "غير المسند فقط" }));
    expect(screen.getAllByTestId("split-item")).toHaveLength(1);
    fireEvent.click(within(screen.getByTestId("split-item")).getByRole("checkbox"));
    fireEvent.click(screen.getByRole("button", { name: "حزمة جديدة من المحدد…" }));
    const name = screen.getByRole("textbox", { name: "اسم الحزمة الجديدة" });
    fireEvent.change(name, { target: { value: "أعمال خاصة" } });
    fireEvent.keyDown(name, { key: "Enter" });
    expect(await screen.findByText("عُدّلت حزم بند واحد. للتراجع اضغط Ctrl+Z.")).toBeTruthy();
    fireEvent.click(screen.getByRole("tab", { name: "المقاولون والتصدير" }));
    expect(screen.getByTestId("split-status").textContent).toBe("كل البنود موزعة ✓");
    fireEvent.click(screen.getByRole("button", { name: "صدّر طلبات العروض" }));
    await screen.findByTestId("split-result", {}, { timeout: 15_000 });
    expect([...d.files.keys()].some((r) => r.startsWith("P-01-أعمال خاصة/"))).toBe(true);
    await waitFor(async () => expect((await loadTender(d.store, "p1"))?.pk?.list).toEqual([expect.objectContaining({ name: "أعمال خاصة", sent: true })]), { timeout: 3000 });
    view.unmount();
    localStorage.clear();
    render(<TenderSplit route={{ page: "tender-split", projectId: "p1" }} go={() => {}} deps={d} />);
    expect(await screen.findByText("فُتحت الخيارات المتقدمة لأن هذه المناقصة فيها حزم محددة.")).toBeTruthy();
    expect(localStorage.getItem("brs-tender-adv:local:")).toBe("1");
  });

  it("splits a trade into supply and installation packages, edits one with its preview, and opens a coverage-map cell's rows", async () => {
    const saved = new Map([[tenderKey("p1"), tenderJson(await tender())]]);
    const d = deps(saved);
    render(<TenderSplit route={{ page: "tender-split", projectId: "p1" }} go={() => {}} deps={d} />);
    await screen.findAllByTestId("split-trade");
    fireEvent.click(screen.getByRole("checkbox", { name: "خيارات متقدمة" }));
    fireEvent.click(screen.getByRole("tab", { name: /^الحزم/ }));
    const tab = screen.getByTestId("split-packages");
    const splitter = within(tab).getByRole("combobox", { name: /قسّم حرفة إلى توريد وتركيب/ });
    const conc = [...(splitter as HTMLSelectElement).options].find((o) => o.textContent?.includes("خرسان"))!;
    fireEvent.change(splitter, { target: { value: conc.value } });
    await waitFor(() => expect(within(tab).getAllByTestId("split-package")).toHaveLength(2));
    expect(within(tab).getAllByTestId("split-package").map((li) => li.textContent)).toEqual([expect.stringMatching(/^P-01 .+ - توريد/), expect.stringMatching(/^P-02 .+ - تركيب/)]);
    // A split trade cannot be split again.
    expect(([...(splitter as HTMLSelectElement).options].find((o) => o.value === conc.value) as HTMLOptionElement).disabled).toBe(true);

    fireEvent.click(within(within(tab).getAllByTestId("split-package")[0]).getByRole("button", { name: "عدّل" }));
    const editor = within(tab).getByTestId("package-editor");
    fireEvent.change(within(editor).getByRole("textbox", { name: "رمز الحزمة" }), { target: { value: "P-02" } });
    expect(editor.textContent).toContain("الرمز مستعمل لحزمة أخرى.");
    fireEvent.change(within(editor).getByRole("textbox", { name: "رمز الحزمة" }), { target: { value: "P-05" } });
    expect(within(editor).getByTestId("package-preview").textContent).toContain("تأخذ بندان.");
    expect(within(editor).getByTestId("package-preview").textContent).toMatch(/2 منها توريد فقط لأن تركيبها في P-02 /);
    fireEvent.click(within(editor).getByRole("button", { name: "احفظ الحزمة" }));
    expect(await within(tab).findByText(/^حُفظت الحزمة P-05 .+: تأخذ بندان\. للتراجع اضغط Ctrl\+Z\.$/)).toBeTruthy();

    // The coverage map: the supply package's cell shows its two rows in the items tab.
    const map = within(tab).getByTestId("coverage-map");
    fireEvent.click(within(map).getAllByRole("button", { name: /◐ 2/ })[0]);
    expect(screen.getByRole("radio", { name: "من خريطة التغطية" })).toBeTruthy();
    expect(screen.getAllByTestId("split-item").map((tr) => tr.textContent)).toEqual([expect.stringContaining("للقواعد"), expect.stringContaining("للأعمدة")]);
  });

  it("learns an unknown drawing prefix from the package the user gives the drawing to", async () => {
    const saved = new Map([[tenderKey("p1"), tenderJson(await tender())]]);
    const folder = [
      { path: "/f/MEP/QX-204.pdf", name: "QX-204.pdf", rel: "MEP/QX-204.pdf", size: 3 },
      { path: "/f/Struct/S-101 foundation plan.pdf", name: "S-101 foundation plan.pdf", rel: "Struct/S-101 foundation plan.pdf", size: 3 },
    ];
    render(<TenderSplit route={{ page: "tender-split", projectId: "p1", step: 2 }} go={() => {}} deps={{ ...deps(saved), useFolder: () => folder }} />);
    await screen.findAllByTestId("split-recon-row");
    fireEvent.click(screen.getByRole("button", { name: "المخططات (2)" }));
    const panel = screen.getByTestId("drawings-panel");
    expect(within(panel).getByText("لوحة واحدة تحتاج نظرة")).toBeTruthy();
    const box = within(panel).getAllByRole("checkbox").find((c) => c.getAttribute("aria-label")?.includes("الكهربائية") && c.getAttribute("aria-label")?.endsWith("QX-204.pdf"))!;
    fireEvent.click(box);
    await waitFor(() => expect(JSON.parse(localStorage.getItem("brs-dwg-prefixes") ?? "[]")).toEqual([["QX", "elec"]]));
  });

  it("in a plain browser downloads one ZIP of the export", async () => {
    const saved = new Map([[tenderKey("p1"), tenderJson(await tender())]]);
    const d = { ...deps(saved), desktop: false };
    render(<TenderSplit route={{ page: "tender-split", projectId: "p1" }} go={() => {}} deps={d} />);
    await screen.findAllByTestId("split-trade");
    reviewUnplaced("خرسان", /خرسان/);
    fireEvent.click(screen.getByRole("tab", { name: "المقاولون والتصدير" }));
    fireEvent.click(screen.getByRole("button", { name: "صدّر طلبات العروض" }));
    await waitFor(() => expect(d.download).toHaveBeenCalled());
    expect(screen.getAllByRole("status").map((x) => x.textContent).join(" ")).toMatch(/نُزّل ملف «.* - RFQ - 2027-01-05\.zip» وفيه/);
    expect(d.download).toHaveBeenCalledWith(expect.any(Blob), expect.stringMatching(/\.zip$/));
    expect(d.files.size).toBe(0);
  });

  it("offers to start a damaged tender over, never one saved by a newer version", async () => {
    const damaged = deps(new Map([[tenderKey("p1"), "{not json"]]));
    const view = render(<TenderSplit route={{ page: "tender-split", projectId: "p1" }} go={() => {}} deps={damaged} />);
    expect((await screen.findByRole("alert")).textContent).toContain("تعذّرت قراءة بيانات المناقصة");
    expect(screen.getByRole("button", { name: "ابدأ من جديد" })).toBeTruthy();
    view.unmount();
    const newer = deps(new Map([[tenderKey("p1"), JSON.stringify({ v: "tender9" })]]));
    render(<TenderSplit route={{ page: "tender-split", projectId: "p1" }} go={() => {}} deps={newer} />);
    expect((await screen.findByRole("alert")).textContent).toContain("بإصدار أحدث");
    expect(screen.queryByRole("button", { name: "ابدأ من جديد" })).toBeNull();
  });

  it("commits a contractor chosen with the keyboard only on Enter, and clears it on Escape", async () => {
    const saved = new Map([[tenderKey("p1"), tenderJson(await tender())]]);
    render(<TenderSplit route={{ page: "tender-split", projectId: "p1", step: 2 }} go={() => {}} deps={deps(saved)} />);
    const row = (await screen.findAllByTestId("split-recon-row"))[0];
    const chooser = within(row).getByRole("combobox", { name: "أضف مقاولاً" });
    fireEvent.keyDown(chooser, { key: "ArrowDown" });
    fireEvent.change(chooser, { target: { value: "c1" } });
    expect(within(row).queryByText(/شركة الخرسانة/, { selector: ".chip" })).toBeNull();
    fireEvent.keyDown(chooser, { key: "Escape" });
    fireEvent.keyDown(chooser, { key: "Enter" });
    expect(within(row).queryByText(/شركة الخرسانة/, { selector: ".chip" })).toBeNull();
    fireEvent.keyDown(chooser, { key: "ArrowDown" });
    fireEvent.change(chooser, { target: { value: "c1" } });
    fireEvent.keyDown(chooser, { key: "Enter" });
    await waitFor(() => expect(within(row).getByText(/شركة الخرسانة/, { selector: ".chip" })).toBeTruthy());
  });

  it("unfolds a trade's rows 200 at a time under their headings, and a search shows only matching rows", async () => {
    const many = ["م,الوصف,الوحدة,الكمية", "1,أعمال الخرسانة,,", ...Array.from({ length: 215 }, (_, i) => `1.${i + 1},خرسانة مسلحة للقواعد نوع ${i + 1},m3,${i + 1}`)].join("\n");
    const m = mergeIntoTender(newTender() as unknown as BillStore, [await readBillFile(new TextEncoder().encode(many), "m.csv")]);
    const saved = new Map([[tenderKey("p1"), tenderJson(withTrades({ ...newTender(), ...m.store } as unknown as TenderDoc))]]);
    const { container } = render(<TenderSplit route={{ page: "tender-split", projectId: "p1" }} go={() => {}} deps={deps(saved)} />);
    const [entry] = await screen.findAllByTestId("split-trade");
    const shown = () => container.querySelectorAll(".split-rows li").length;
    expect(shown()).toBe(0);
    fireEvent.click(within(entry).getByRole("button", { name: "اعرض البنود (215)" }));
    expect(shown()).toBe(200);
    expect(container.querySelector(".split-group .path")?.textContent).toBe("1 أعمال الخرسانة");
    fireEvent.click(within(entry).getByRole("button", { name: /^المزيد \(15/ }));
    expect(shown()).toBe(215);
    fireEvent.click(within(entry).getByRole("button", { name: "أخفِ البنود" }));
    expect(shown()).toBe(0);
    fireEvent.change(screen.getByRole("searchbox", { name: "ابحث في البنود" }), { target: { value: "نوع 21" } });
    expect([...container.querySelectorAll(".split-rows li")].map((li) => li.textContent?.trim())).toEqual([
      "1.21 خرسانة مسلحة للقواعد نوع 21", ...[210, 211, 212, 213, 214, 215].map((n) => `1.${n} خرسانة مسلحة للقواعد نوع ${n}`),
    ]);
  });

  it("creates a new contractor from a typed name in the company store", async () => {
    const saved = new Map([[tenderKey("p1"), tenderJson(await tender())]]);
    render(<TenderSplit route={{ page: "tender-split", projectId: "p1", step: 2 }} go={() => {}} deps={deps(saved)} />);
    const row = (await screen.findAllByTestId("split-recon-row"))[0];
    fireEvent.change(within(row).getByRole("combobox", { name: "أضف مقاولاً" }), { target: { value: "+" } });
    const input = within(row).getByRole("textbox", { name: "اسم المقاول" });
    fireEvent.change(input, { target: { value: "مقاولات الخليج" } });
    fireEvent.keyDown(input, { key: "Enter" });
    expect(current().parties.find((p) => p.id === "new-contractor")).toMatchObject({ kind: "contractor", name: "مقاولات الخليج", phone: "" });
    await waitFor(() => expect(within(row).getByText(/مقاولات الخليج/)).toBeTruthy());
  });
});

describe("the requests for quotation the export writes", () => {
  it("carries the tender tag, the contractor, the headings and notes; the reconciliation workbook and the sent record follow", async () => {
    const saved = new Map([[tenderKey("p1"), tenderJson(await tender())]]);
    const d = deps(saved);
    render(<TenderSplit route={{ page: "tender-split", projectId: "p1" }} go={() => {}} deps={d} />);
    await screen.findAllByTestId("split-trade");
    reviewUnplaced("خرسان", /خرسان/);
    fireEvent.click(screen.getByRole("tab", { name: "المقاولون والتصدير" }));
    const concRow = screen.getAllByTestId("split-recon-row").find((tr) => tr.textContent?.includes("خرسان"))!;
    fireEvent.change(within(concRow).getByRole("combobox", { name: "أضف مقاولاً" }), { target: { value: "c1" } });
    await waitFor(() => expect(within(concRow).getByText(/شركة الخرسانة/)).toBeTruthy());
    fireEvent.click(screen.getByRole("button", { name: "صدّر طلبات العروض" }));
    await screen.findByTestId("split-result", {}, { timeout: 15_000 });
    const rel = [...d.files.keys()].find((r) => r.endsWith(" - شركة الخرسانة.xlsx"))!;
    const file = path.join(dir, "tagged.xlsx");
    writeFileSync(file, d.files.get(rel)!);
    const info = execFileSync(python(), ["-c", [
      "import sys,openpyxl",
      "wb=openpyxl.load_workbook(sys.argv[1]); ws=wb.worksheets[0]",
      "vals=[[c for c in r if c is not None] for r in ws.iter_rows(values_only=True)]",
      "lab={r[0]:r[1] for r in vals if len(r)==2 and isinstance(r[0],str)}",
      "print(lab.get('إلى')); print(wb.properties.keywords); print(lab.get('رمز المناقصة')); print('|'.join(wb.sheetnames))",
    ].join("\n"), file], { encoding: "utf8" }).trim().split("\n");
    const doc = (await loadTender(d.store, "p1"))!;
    expect(info[0]).toBe("شركة الخرسانة");
    expect(info[1]).toMatch(/^J.+-\d{14}$/);
    expect(info[2]).toBe(info[1]);
    expect(info[3].split("|")).toEqual(["طلب عرض سعر", "غلاف حزمة التسعير", "الانحرافات", "المستندات"]);
    expect([...d.files.keys()]).toContain("00-المطابقة.xlsx");
    // What was sent is recorded per row and package once the tender is saved.
    window.dispatchEvent(new Event("brs-takeoff-flush"));
    await waitFor(async () => expect(Object.keys((await loadTender(d.store, "p1"))?.sent ?? {}).length).toBe(doc.rows.filter((r) => r.kind === "item").length));
  });
});
