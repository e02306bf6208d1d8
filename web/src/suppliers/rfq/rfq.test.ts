import { describe, expect, it } from "vitest";
import { readSpreadsheet } from "../../boq/spreadsheet";
import { loadExcel } from "../../quote/xlsx/sheet";
import { readBack } from "../../quote/xlsx/readback.testing";
import { planExport, recordSent } from "./plan";
import { isReply, isReplyFailure, offersFromReply, packagesTouched, readPrice, readReply, replyFileCheck, type ReplyBook, type ReplyResult } from "./reply";
import { requestBook } from "./requestBook";
import { parseRef, tagCheck, tenderRows, tenderTag } from "./tenderView";
import { CREATED, PROJECT_ID, sampleTender } from "./fixture";

const NAMES: Record<string, string> = { c1: "مؤسسة الأساس", c2: "شركة القمة", c3: "مؤسسة الأساس" };
const TAG = tenderTag(PROJECT_ID, CREATED.toISOString());

describe("references, tags and prices", () => {
  it("reads references, tags and price cells as a filled reply writes them", () => {
    const refs: [string, string | null][] = [
      ["J-00012", "J-00012"], ["j12", "J-00012"], ["J – ٠٠١٢", "J-00012"], ["J_0000034", "J-00034"], ["J-0", null], ["J-12345678", null], ["X-1", null],
    ];
    for (const [t, want] of refs) expect(parseRef(t), t).toBe(want);
    expect(TAG).toBe("J3f2b8c1e-20261102083015");
    expect(tagCheck(TAG.toLowerCase(), TAG)).toBe("ok");
    expect(tagCheck("J3f2b8c1e-20250101000000", TAG)).toBe("other_tender");
    expect(tagCheck("Jaaaaaaaa-20261102083015", TAG)).toBe("other_project");
    expect(tagCheck("", TAG)).toBe("none");
    const prices: [string, number | null, string][] = [
      ["1,250.50 ر.س", 1250.5, ""], ["SAR 99", 99, ""], ["+12٫5", 12.5, ""], ["مشمول", null, "مشمول"], ["0", null, ""], ["", null, ""],
    ];
    for (const [t, rate, text] of prices) expect(readPrice(t), t).toEqual({ rate, text });
    expect(replyFileCheck(new Uint8Array(1), "reply.pdf")?.code).toBe("reply_format");
    expect(replyFileCheck(new Uint8Array(1), "reply.XLSX")).toBeNull();
  });
});

describe("the export plan and the sent record", () => {
  it("writes one file per package and contractor, numbers a clashing name and skips packages without rows", () => {
    const doc = sampleTender({ parties: { "t:conc": ["c1", "c2", "c3"] } });
    const plan = planExport(doc, (id) => NAMES[id] ?? "", { project: "فيلا: الياسمين", date: "2026-12-01" });
    expect(plan.root).toBe("فيلا الياسمين - RFQ - 2026-12-01");
    expect(plan.files.map((f) => [f.rel, f.party ?? ""])).toEqual([
      ["06-الخرسانة/الخرسانة - مؤسسة الأساس.xlsx", "مؤسسة الأساس"],
      ["06-الخرسانة/الخرسانة - شركة القمة.xlsx", "شركة القمة"],
      ["06-الخرسانة/الخرسانة - مؤسسة الأساس (2).xlsx", "مؤسسة الأساس"],
      ["17-البلاط والحجر/البلاط والحجر.xlsx", ""],
    ]);
    expect(plan.files[0].rows).toEqual(["r1", "r2", "r5"]);
    expect(plan.files[0].part).toEqual({ r1: "all", r2: "all", r5: "all" });
    expect(plan.failed).toEqual([]);

    const first = recordSent(doc, plan, "2026-12-01T10:00:00Z");
    expect(first["r1@t:conc"]).toEqual({ qty: 10, part: "all", at: "2026-12-01T10:00:00Z" });
    const changed = sampleTender({ sent: first });
    (changed.rows[0] as Record<string, unknown>).qty = 12;
    const second = recordSent(changed, plan, "2026-12-05T10:00:00Z");
    expect(second["r1@t:conc"]).toEqual({ qty: 12, part: "all", at: "2026-12-05T10:00:00Z", prev: [{ qty: 10, at: "2026-12-01T10:00:00Z" }] });
    expect(second["r2@t:conc"].prev).toBeUndefined();
  });
});

async function fill(bytes: Uint8Array, prices: Record<string, string | number>, extra: (ws: import("exceljs").Worksheet) => void = () => {}): Promise<Uint8Array> {
  const E = await loadExcel();
  const wb = new E.Workbook();
  await wb.xlsx.load(bytes.buffer.slice(bytes.byteOffset, bytes.byteOffset + bytes.byteLength) as ArrayBuffer);
  const ws = wb.worksheets[0];
  let refCol = 0, priceCol = 0;
  ws.eachRow((row) => row.eachCell((c, n) => {
    if (c.value === "المرجع" || c.value === "Reference") refCol = n;
    if (c.value === "سعر الوحدة" || c.value === "Unit price") priceCol = n;
  }));
  ws.eachRow((row) => {
    const ref = String(row.getCell(refCol).value ?? "");
    if (Object.prototype.hasOwnProperty.call(prices, ref)) row.getCell(priceCol).value = prices[ref];
  });
  extra(ws);
  return new Uint8Array(await wb.xlsx.writeBuffer());
}

async function asBook(name: string, bytes: Uint8Array): Promise<ReplyBook> {
  const sheets = await readSpreadsheet({ name, bytes });
  return { file: name, sheets: sheets.map((s) => ({ name: s.name, rows: s.rows, rowNo: s.rowNums })) };
}

describe("the request workbook and its filled reply", () => {
  const settings = { companyName: "شركة البناء" };

  it("writes the package's rows under headings and notes with formulas, references and the tag, and reads the filled file back", async () => {
    const doc = sampleTender();
    const rows = tenderRows(doc).filter((r) => ["r1", "r2", "r5"].includes(r.id));
    const part = new Map(rows.map((r) => [r.id, "all" as const]));
    const bytes = await requestBook(settings, doc, rows, {
      lang: "ar", trade: { id: "conc", name: "الخرسانة" }, part, party: "مؤسسة الأساس", project: "فيلا الياسمين", projectTag: TAG,
      due: "2026-12-10", protect: true, date: "2026-12-01",
    });
    const book = readBack(bytes);
    const sheet = book.sheets[0];
    expect(sheet.title).toBe("طلب عرض سعر");
    expect(book.creator).toBe("شركة البناء");
    expect(sheet.cells.A1.v).toBe("شركة البناء: طلب عرض سعر");
    const values = Object.values(sheet.cells).map((c) => c.v);
    for (const v of ["مؤسسة الأساس", "الخرسانة", TAG, "2026-12-10", "الخرسانة المسلحة", "الخرسانة بمقاومة 30 نيوتن", "الأعمال الإنشائية (تابع)"]) expect(values).toContain(v);
    const header = Object.entries(sheet.cells).find(([, c]) => c.v === "م")![0];
    const headRow = Number(header.slice(1));
    expect(sheet.frozen).toBe(`A${headRow + 1}`);
    const heads = "ABCDEFGHI".split("").map((c) => sheet.cells[`${c}${headRow}`]?.v);
    expect(heads).toEqual(["م", "الرمز", "البند", "الوحدة", "الكمية", "سعر الوحدة", "الإجمالي", "ملاحظات", "المرجع"]);
    expect(sheet.widths.C).toBe(60);
    const itemRows = Object.entries(sheet.cells).filter(([k, c]) => k.startsWith("I") && /^J-/.test(String(c.v)));
    expect(itemRows.map(([, c]) => c.v)).toEqual(["J-00001", "J-00002", "J-00005"]);
    const r = itemRows[1][0].slice(1);
    expect(sheet.cells[`G${r}`].f).toBe(`=IF(F${r}="","",E${r}*F${r})`);
    expect(sheet.cells[`E${r}`]).toMatchObject({ v: 12.5, fmt: "#,##0.###" });
    const sum = Object.values(sheet.cells).find((c) => c.f?.startsWith("=SUM(G"));
    expect(sum).toBeTruthy();

    const filled = await fill(bytes, { "J-00001": 400, "J-00002": "1,250.50 ر.س", "J-00005": "مشمول" });
    const reply = await asBook("رد الأساس.xlsx", filled);
    expect(isReply(reply)).toBe(true);
    const res = readReply(reply, doc, PROJECT_ID) as ReplyResult;
    expect(isReplyFailure(res)).toBe(false);
    expect([res.party, res.tagCheck, res.trade, res.pkg]).toEqual(["مؤسسة الأساس", "ok", "conc", "t:conc"]);
    expect(res.rows.map((x) => [x.rowId, x.rate, x.note, x.part])).toEqual([["r1", 400, "", "all"], ["r2", 1250.5, "", "all"], ["r5", null, "مشمول", "all"]]);
    expect([res.blank, res.missing, res.unknown, res.qtyChanged]).toEqual([["r5"], [], [], []]);
    const offers = offersFromReply(res, doc, "2026-12-03T09:00:00Z", false);
    expect(Object.keys(offers)).toEqual(["r1@t:conc", "r2@t:conc", "r5@t:conc"]);
    expect(offers["r2@t:conc"]).toMatchObject({ rate: 1250.5, qty: 12.5, file: "رد الأساس.xlsx", row: "J-00002", pkg: "t:conc", part: "all" });
    expect(packagesTouched(res, offers)).toEqual(["t:conc"]);
  });

  it("reads an English request filled in back onto its rows", async () => {
    const doc = sampleTender();
    const rows = tenderRows(doc).filter((r) => r.trade === "tile");
    const bytes = await requestBook(settings, doc, rows, { lang: "en", trade: { id: "tile", name: "Tiles & Stone" }, part: new Map(), party: "Gulf Tiles", project: "Villa", projectTag: TAG });
    const res = readReply(await asBook("reply.xlsx", await fill(bytes, { "J-00003": "SAR 85.5" })), doc, PROJECT_ID) as ReplyResult;
    expect([res.party, res.tagCheck, res.trade]).toEqual(["Gulf Tiles", "ok", "tile"]);
    expect(res.rows.map((r) => [r.rowId, r.rate, r.qty])).toEqual([["r3", 85.5, 300], ["r4", null, "حسب الطلب"]]);
    expect(res.blank).toEqual(["r4"]);
  });

  it("splits a 70,000-character description over three rows and adds a scope column for a one-part row", async () => {
    const long = "ب".repeat(70_000);
    const doc = sampleTender({}, [{ id: "x", ref: "J-00001", text: long, unit: "عدد", qty: 1 }]);
    const bytes = await requestBook(settings, doc, tenderRows(doc), { lang: "en", part: new Map([["x", "s" as const]]), project: "P", projectTag: TAG });
    const sheet = readBack(bytes).sheets[0];
    const texts = Object.entries(sheet.cells).filter(([k, c]) => k.startsWith("C") && typeof c.v === "string" && c.v.startsWith("ب"));
    expect(texts.map(([, c]) => String(c.v).length)).toEqual([32_000, 32_000, 6_000]);
    const values = Object.values(sheet.cells).map((c) => c.v);
    expect(values).toContain("Scope");
    expect(values).toContain("Supply only");
    expect(values).toContain("Reference");
  });

  it("adds the cover, deviations and documents sheets with the yes-or-no list when asked", async () => {
    const doc = sampleTender();
    const rows = tenderRows(doc).filter((r) => r.trade === "tile");
    const bytes = await requestBook(settings, doc, rows, { lang: "ar", part: new Map(), project: "P", projectTag: TAG, cover: true, trade: { id: "tile", name: "البلاط" } });
    const book = readBack(bytes);
    expect(book.sheets.map((s) => s.title)).toEqual(["طلب عرض سعر", "غلاف حزمة التسعير", "الانحرافات", "المستندات"]);
    const cover = Object.values(book.sheets[1].cells).map((c) => c.v);
    expect(cover).toContain(TAG);
    expect(cover).toContain("2");
    const dev = book.sheets[2].cells;
    expect([dev.A2?.v, dev.A16?.v, dev.A17]).toEqual([1, 15, undefined]);
    const docs = Object.values(book.sheets[3].cells).map((c) => c.v);
    expect(docs).toContain("شهادة التسجيل الضريبي");
    expect(docs).toContain("أرفق المستندات المطلوبة مع الرد، واكتب في عمود «مرفق (نعم/لا)» نعم أو لا.");
    const zip = await (await import("jszip")).default.loadAsync(bytes);
    const xml = await zip.file("xl/worksheets/sheet4.xml")!.async("string");
    expect(xml).toMatch(/<dataValidation type="list" allowBlank="1" sqref="D4:D11"><formula1>&quot;نعم,لا&quot;<\/formula1>/);
  });
});

describe("reading replies", () => {
  const head = ["م", "الرمز", "البند", "الوحدة", "الكمية", "سعر الوحدة", "الإجمالي", "ملاحظات", "المرجع"];
  const book = (rows: string[][], tag = TAG, to = "شركة القمة"): ReplyBook => ({
    file: "r.xlsx",
    sheets: [{ name: "طلب عرض سعر", rows: [["x: طلب عرض سعر"], ["إلى", to], ["رمز المناقصة", tag], ["الحرفة", "الخرسانة"], head, ...rows] }],
  });

  it("matches by reference, by code and text, or by a unique text, and reports what changed", () => {
    const sent = {
      "r1@t:conc": { qty: 12, part: "all", at: "b", prev: [{ qty: 10, at: "a" }] },
      "r2@t:conc": { qty: 12.5, part: "all", at: "b" },
    };
    const doc = sampleTender({ sent });
    (doc.rows[0] as Record<string, unknown>).qty = 12;
    const res = readReply(book([
      ["1", "3.1", "خرسانة مسلحة للقواعد", "م³", "10", "400", "", "", "J-00001"],
      ["2", "3.2", "خرسانة مسلحة للأعمدة", "م³", "13", "450", "", "", ""],
      ["3", "", "خرسانة نظافة", "م³", "4", "200", "", "", "J-00099"],
      ["4", "9.1", "بلاط بورسلين 60x60", "م²", "300", "80", "", "", "J-00003"],
      ["5", "", "بند لا نعرفه", "عدد", "1", "5", "", "", ""],
      ["6", "3.1", "خرسانة مسلحة للقواعد", "م³", "10", "390", "", "", "J-00001"],
      ["", "", "الإجمالي", "", "", "", "12345", "", ""],
    ]), doc, PROJECT_ID) as ReplyResult;
    expect(res.rows.map((r) => [r.rowId, r.rate, r.claimQty ?? null, r.byText ?? false])).toEqual([
      ["r1", 400, 10, false], ["r2", 450, 12.5, false], ["r5", 200, null, true],
    ]);
    expect(res.qtyStale).toEqual(["r1"]);
    expect(res.qtyChanged).toEqual(["r2"]);
    expect(res.dupRefs).toEqual(["r1"]);
    expect(res.byText).toEqual(["r5"]);
    expect(res.unknown.map((u) => u.text)).toEqual(["بند لا نعرفه"]);
    expect(res.otherTrade.map((o) => [o.rowId, o.trade, o.pkgs])).toEqual([["r3", "tile", ["t:tile"]]]);
    expect(res.missing).toEqual([]);
    const withOther = offersFromReply(res, doc, "t", true);
    expect(withOther["r3@t:tile"]?.rate).toBe(80);
    expect(offersFromReply(res, doc, "t", false)["r3@t:tile"]).toBeUndefined();
  });

  it("tells a reply of another tender of the same project, a missing row, and a workbook with no reply sheet", () => {
    const doc = sampleTender();
    const res = readReply(book([["1", "3.1", "خرسانة مسلحة للقواعد", "م³", "10", "400", "", "", "J-00001"]], "J3f2b8c1e-20200101000000"), doc, PROJECT_ID) as ReplyResult;
    expect(res.tagCheck).toBe("other_tender");
    expect(res.missing).toEqual(["r2", "r5"]);
    const none = readReply({ file: "x.xlsx", sheets: [{ name: "S", rows: [["a", "b"], ["c", "d"]] }] }, doc, PROJECT_ID);
    expect(isReplyFailure(none) && none.code).toBe("reply_no_sheet");
    expect(isReply({ sheets: [{ name: "S", rows: [head, ["1", "", "x", "", "", "", "", "", "nothing"]] }] })).toBe(false);
  });
});

describe("the reconciliation workbook", () => {
  it("lists each trade with its items and quantities by unit, the bill's totals and a green result when they add up", async () => {
    const { reconcile, reconcileBook, RECONCILE_FILE } = await import("./reconcile");
    const doc = sampleTender();
    const rec = reconcile(doc);
    expect(rec.mode).toBe("trade");
    expect(rec.ok).toBe(true);
    const conc = rec.groups.find((g) => g.id === "t:conc")!;
    expect([conc.sums.count, [...conc.sums.qty]]).toEqual([3, [["م³", 26.5]]]);
    const book = readBack(await reconcileBook({ companyName: "شركة البناء" }, doc, rec, { lang: "ar", project: "فيلا", projectTag: TAG, date: "2026-12-01" }));
    const sheet = book.sheets[0];
    expect(sheet.title).toBe("مطابقة الحزم");
    const values = Object.values(sheet.cells).map((c) => c.v);
    expect(values).toContain("06-الخرسانة");
    expect(values).toContain("م³: 26.5");
    expect(values).toContain("حسب الطلب");
    expect(values).toContain("المطابقة سليمة: الحزم تغطي جدول العميل كاملاً.");
    expect(RECONCILE_FILE.en).toBe("00-Reconciliation.xlsx");

    const open = sampleTender({ assign: { ...doc.assign, r5: { trade: null } } });
    const bad = reconcile(open);
    expect(bad.ok).toBe(false);
    expect(bad.unassigned.count).toBe(1);
    expect(bad.issues).toEqual([{ kind: "qty", unit: "م³", diff: -4 }, { kind: "uncovered", n: 1 }]);
    const red = readBack(await reconcileBook({}, open, bad, { lang: "en", project: "P", projectTag: TAG })).sheets[0];
    const result = Object.values(red.cells).find((c) => String(c.v).startsWith("Reconciliation"));
    expect(result?.v).toBe("Reconciliation failed: Quantity difference م³: -4, 1 item without a package");
  });
});
