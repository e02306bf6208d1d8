// A Revit model picked on the analyze screen offers the IFC export settings file that makes it readable.
// An IFC model sent for analysis: the service sees neutral room names, the review shows the model's own names,
// and per-room items of one room type come back as one line with its breakdown.
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { ifcRooms, roomTagsPlan } from "../src/plans/testing/hostileDrawings";
import { expect, test, testEndpoint } from "./fixtures";
import { openPage } from "./helpers";
import { fake } from "./service";
import { openAnalyze } from "./analyzeSteps";

let folder = "";

test.beforeEach(async ({ page }) => {
  folder = mkdtempSync(join(tmpdir(), "brs-e2e-reader-answer-"));
  await openPage(page);
});

test.afterEach(async () => {
  rmSync(folder, { recursive: true, force: true });
  await fake("uninject");
});

test("a Revit model is refused with the IFC export settings file to save", async ({ page, baseURL }) => {
  const rvt = join(folder, "house.rvt");
  writeFileSync(rvt, "not a drawing");
  await openAnalyze(page, "إعدادات IFC");
  await testEndpoint(baseURL, "dialogs", [[rvt]]);
  await page.getByTestId("an-pick").click();
  await expect(page.getByTestId("an-error")).toHaveText("ملف Revit يُحوَّل أولاً إلى IFC");
  const settings = page.getByRole("region", { name: "إعدادات تصدير IFC من Revit" });
  await expect(settings.getByLabel("صيغة IFC")).toHaveValue("0");
  await expect(settings.getByLabel("صيغة IFC").locator("option").first()).toHaveText("Brisotane - IFC4 Reference View (موصى به)");
  await settings.getByLabel("صيغة IFC").selectOption({ label: "IFC2x3 Coordination View 2.0" });
  const target = join(folder, "revit-ifc");
  await testEndpoint(baseURL, "dialogs", [target]);
  await settings.getByRole("button", { name: "حفظ ملف الإعدادات" }).click();
  await expect(settings.getByRole("status")).toHaveText("حُفظ «revit-ifc.json». تابع من الخطوة 2.");
  const saved = JSON.parse(readFileSync(`${target}.json`, "utf8"));
  expect(saved).toMatchObject({ Name: "IFC2x3 Coordination View 2.0", IFCVersion: 21, ExportBaseQuantities: true, ExportRoomsInView: true, TessellationLevelOfDetail: 0.5 });
  await expect(settings).toContainText("في Revit افتح النموذج، ثم اضغط File، ثم Export، ثم IFC.");
});

test("IFC rooms go out neutral and come back by their own names, bedrooms merged by type", async ({ page, baseURL }) => {
  const ifc = join(folder, "villa.ifc");
  writeFileSync(ifc, ifcRooms([["Master Bath", 6], ["Bedroom 1", 14], ["Bedroom 2", 12]]));
  await fake("uninject");
  await fake("clear-requests");
  // the service names rooms as it received them: the reader lists them largest first
  await fake("inject", {
    path: "/api/desktop/v1/analyze/ifc", method: "POST", status: 200,
    body: { manifest: { id: "an-ifc", provider: "openai", items: [
      { key: "room1-floor", trade: "finishes", proposed: { description: "أرضية بورسلين bedroom 1", unit: "م²", qty: 14 }, basis: { kind: "ifc", confidence: 0.9 } },
      { key: "room2-floor", trade: "finishes", proposed: { description: "أرضية بورسلين bedroom 2", unit: "م²", qty: 12 }, basis: { kind: "ifc", confidence: 0.7 } },
      { key: "room3-tiles", trade: "finishes", proposed: { description: "بلاط جدران bath 3", unit: "م²", qty: 18 }, basis: { kind: "ifc", text: "bath 3: 6 م²", confidence: 0.8 } },
    ] } },
  });
  await openAnalyze(page, "أسماء الغرف");
  await testEndpoint(baseURL, "dialogs", [[ifc]]);
  await page.getByTestId("an-pick").click();
  await expect(page.getByTestId("an-plan")).toBeVisible({ timeout: 30_000 });
  await page.getByTestId("an-send").click();

  const table = page.getByTestId("an-review-table");
  await expect(table.locator("tbody tr")).toHaveCount(2, { timeout: 30_000 });
  await expect(table.locator("tr[data-key=room3-tiles]")).toContainText("بلاط جدران Master Bath");
  const merged = table.locator("tr[data-key=room1-floor-g]");
  await expect(merged).toContainText("أرضية بورسلين Bedroom (2)");
  await expect(merged.getByRole("textbox", { name: "الكمية" })).toHaveValue("26");

  // What the service received: the neutral names only.
  const log = (await fake("requests")) as { requests: { method: string; path: string; body: string | null }[] };
  const sent = log.requests.find((r) => r.method === "POST" && r.path === "/api/desktop/v1/analyze/ifc")!;
  const body = Buffer.from(sent.body!, "latin1").toString("utf8");
  expect(JSON.parse(body).facts.rooms.map((r: { name: string }) => r.name)).toEqual(["bedroom 1", "bedroom 2", "bath 3"]);
  expect(body).not.toContain("Master");
});

test("an analysis running in the background shows the floating panel, which drags and keeps its place", async ({ page, baseURL }) => {
  const ifc = join(folder, "annex.ifc");
  writeFileSync(ifc, ifcRooms([["Office", 20]]));
  await fake("uninject");
  await fake("inject", {
    path: "/api/desktop/v1/analyze/ifc", method: "POST", status: 200, delayMs: 4000,
    body: { manifest: { id: "an-slow", provider: "openai", items: [{ key: "room1-floor", proposed: { description: "أرضية office 1", unit: "م²", qty: 20 }, basis: { kind: "ifc" } }] } },
  });
  await openAnalyze(page, "تحليل في الخلفية");
  await testEndpoint(baseURL, "dialogs", [[ifc]]);
  await page.getByTestId("an-pick").click();
  await expect(page.getByTestId("an-plan")).toBeVisible({ timeout: 30_000 });
  await page.getByTestId("an-send").click();
  // on the analysis page itself the panel stays away; elsewhere it floats
  await expect(page.locator(".brs-run-float")).toHaveCount(0);
  await page.keyboard.press("Control+1");
  const panel = page.locator(".brs-run-float");
  await expect(panel).toBeVisible();
  await expect(panel).toContainText("annex.ifc");
  await expect(panel).toContainText("يمكنك التنقل في البرنامج أثناء العمل، وتبقى النتيجة في حصر AI.");
  await expect(panel.getByRole("button", { name: "إلغاء" })).toBeVisible();
  const box = (await panel.boundingBox())!;
  await page.mouse.move(box.x + 40, box.y + 10);
  await page.mouse.down();
  await page.mouse.move(box.x + 240, box.y + 210, { steps: 5 });
  await page.mouse.up();
  const saved = JSON.parse((await page.evaluate(() => localStorage.getItem("brs-run-float-pos")))!);
  expect(saved.x).toBeCloseTo(box.x + 200, -1);
  expect(saved.y).toBeCloseTo(box.y + 200, -1);
  // when the answer comes the panel goes and the notice offers the result
  await expect(panel).toHaveCount(0, { timeout: 15_000 });
  await expect(page.getByRole("button", { name: "افتح النتيجة" })).toBeVisible();
});

test("a DXF with room tags reads its rooms from them, their perimeters measured from the walls around them", async ({ page, baseURL }) => {
  const dxf = join(folder, "tags.dxf");
  writeFileSync(dxf, roomTagsPlan());
  await openAnalyze(page, "بطاقات الغرف");
  await testEndpoint(baseURL, "dialogs", [[dxf]]);
  await page.getByTestId("an-pick").click();
  await expect(page.getByTestId("an-plan")).toBeVisible({ timeout: 30_000 });
  await expect(page.getByTestId("an-rooms").locator("tbody tr")).toHaveCount(3);
  await expect(page.getByTestId("an-notes")).toContainText("وقيس محيط 2 منها من خطوط الجدران حولها");
});

// An IFC model of the given instances and one 20 m² hall, read on a new project's analyze screen.
async function analyzeModel(page: import("@playwright/test").Page, baseURL: string | undefined, project: string, data: string[]) {
  const ifc = join(folder, "model.ifc");
  writeFileSync(ifc, ["ISO-10303-21;", "HEADER;", "FILE_SCHEMA(('IFC4'));", "ENDSEC;", "DATA;", ...data,
    ...ifcRooms([["Hall", 20]]).split("\n").filter((l) => l.startsWith("#")),
    "ENDSEC;", "END-ISO-10303-21;"].join("\n"));
  await openAnalyze(page, project);
  await testEndpoint(baseURL, "dialogs", [[ifc]]);
  await page.getByTestId("an-pick").click();
  await expect(page.getByTestId("an-plan")).toBeVisible({ timeout: 30_000 });
}

test("an IFC slab drawn as triangles without stored quantities is measured from its faces", async ({ page, baseURL }) => {
  const pts = [[0, 0, 0], [4, 0, 0], [4, 5, 0], [0, 5, 0], [0, 0, 0.2], [4, 0, 0.2], [4, 5, 0.2], [0, 5, 0.2]];
  const quads = [[1, 4, 3, 2], [5, 6, 7, 8], [1, 2, 6, 5], [2, 3, 7, 6], [3, 4, 8, 7], [4, 1, 5, 8]];
  const tri = quads.flatMap(([a, b, c, d]) => [[a, b, c], [a, c, d]]);
  await analyzeModel(page, baseURL, "نموذج مثلثات", [
    `#1=IFCCARTESIANPOINTLIST3D((${pts.map((p) => `(${p.map((v) => v.toFixed(1)).join(",")})`).join(",")}));`,
    `#2=IFCTRIANGULATEDFACESET(#1,$,.T.,(${tri.map((t) => `(${t.join(",")})`).join(",")}),$);`,
    "#3=IFCSHAPEREPRESENTATION($,'Body','Tessellation',(#2));", "#4=IFCPRODUCTDEFINITIONSHAPE($,$,(#3));",
    "#5=IFCSLAB('0000000000000000000005',$,'Floor:200',$,$,$,#4,$,.FLOOR.);",
  ]);
  const slabs = page.getByTestId("an-quantities").locator("tr[data-key=slabs] td");
  await expect(slabs.first()).toHaveText("بلاطات");
  await expect(page.getByTestId("an-quantities").locator("tr[data-key=slabs]")).toContainText("20");
  // a floor slab is named by its kind in the sentence, not by the file's word
  await expect(page.getByTestId("an-sentence")).toContainText("بلاطة دور: 1");
  await expect(page.getByTestId("an-sentence")).not.toContainText("FLOOR");
});

test("the model's walls, curtain walls, slabs and doors are given by placement and kind under their Arabic names", async ({ page, baseURL }) => {
  const element = (id: number, entity: string, tail: string, area: number, external?: boolean) => [
    `#${id}=${entity}('e${id}',$,'${entity}:${id}',$,$,$,$,$,${tail});`,
    `#${id + 1}=IFCQUANTITYAREA('${entity.endsWith("WALL") ? "NetSideArea" : "NetArea"}',$,$,${area}.);`,
    `#${id + 2}=IFCELEMENTQUANTITY('q${id}',$,'Qto_BaseQuantities',$,$,(#${id + 1}));`,
    `#${id + 3}=IFCRELDEFINESBYPROPERTIES('r${id}',$,$,$,(#${id}),#${id + 2});`,
    ...(external === undefined ? [] : [`#${id + 4}=IFCPROPERTYSINGLEVALUE('IsExternal',$,IFCBOOLEAN(${external ? ".T." : ".F."}),$);`,
      `#${id + 5}=IFCPROPERTYSET('p${id}',$,'Pset_WallCommon',$,(#${id + 4}));`, `#${id + 6}=IFCRELDEFINESBYPROPERTIES('s${id}',$,$,$,(#${id}),#${id + 5});`]),
  ];
  await analyzeModel(page, baseURL, "مواقع العناصر", [
    ...element(100, "IFCWALL", ".STANDARD.", 15, true), ...element(110, "IFCWALL", ".STANDARD.", 12, false),
    ...element(200, "IFCSLAB", ".ROOF.", 40), ...element(210, "IFCSLAB", ".LANDING.", 3),
    ...element(300, "IFCCURTAINWALL", ".NOTDEFINED.", 30, true),
    // an inner door of 90 x 210 cm, and a door of the curtain wall without a size, which is not listed
    "#400=IFCDOOR('d400',$,'Door:400',$,$,$,$,$,2.1,0.9,.DOOR.,$,$);", "#401=IFCPROPERTYSINGLEVALUE('IsExternal',$,IFCBOOLEAN(.F.),$);",
    "#402=IFCPROPERTYSET('p400',$,'Pset_DoorCommon',$,(#401));", "#403=IFCRELDEFINESBYPROPERTIES('s400',$,$,$,(#400),#402);",
    "#410=IFCDOOR('d410',$,'CW Door',$,$,$,$,$,$,$,.DOOR.,$,$);", "#411=IFCRELAGGREGATES('a411',$,$,$,#300,(#410));",
  ]);
  const sentence = page.getByTestId("an-sentence");
  await expect(sentence).toContainText("جدران: 2، 27 م² — خارجي: 1، 15 م²؛ داخلي: 1، 12 م²");
  await expect(sentence).toContainText("بلاطات: 2، 43 م² — بلاطة سطح: 1، 40 م²؛ بسطة درج: 1، 3 م²");
  await expect(sentence).toContainText("جدران ستائرية: 1، 30 م² — خارجي: 1، 30 م²");
  await expect(sentence).toContainText("الأبواب والشبابيك حسب المقاس (سم) والموقع: باب 90x210 داخلي ×1");
  await expect(sentence).not.toContainText("باب ?");
  for (const word of ["ROOF", "LANDING", "external", "internal"]) await expect(sentence).not.toContainText(word);
});
