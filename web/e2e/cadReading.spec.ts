// A DXF plan read on the analyze screen: a door block left on another layer is still a door, and the
// symbols whose names say nothing are drawn on a numbered symbols sheet that the screen shows and the
// request carries.
import { execFileSync } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { python } from "../src/plans/cad/testFixtures";
import type { Page } from "@playwright/test";
import { DXF_SCRIPT, THREE_ROOMS } from "./dxfPlans";
import { expect, test } from "./fixtures";
import { openPage } from "./helpers";
import { pickOnAnalyze } from "./analyzeSteps";
import { fake } from "./service";

const PLAN = `
import sys, ezdxf
doc = ezdxf.new("R2010")
doc.header["$INSUNITS"] = 4
door = doc.blocks.new("SF-915")
door.add_line((0, 0), (915, 0))
door.add_arc((0, 0), 915, 0, 90)
copy = doc.blocks.new("A$C1F2E3D4A")
copy.add_lwpolyline([(0, 0), (300, 0), (300, 300), (0, 300)], close=True)
copy.add_line((0, 0), (300, 300))
odd = doc.blocks.new("XKCDFGHJ")
odd.add_circle((0, 0), 150)
${THREE_ROOMS}msp.add_blockref("SF-915", (500, 0), dxfattribs={"layer": "A-DOOR"})
msp.add_blockref("SF-915", (2500, 0), dxfattribs={"layer": "A-DOOR"})
msp.add_blockref("SF-915", (6000, 0), dxfattribs={"layer": "0"})
for i in range(4):
    msp.add_blockref("A$C1F2E3D4A", (1000 + i * 1000, 6000), dxfattribs={"layer": "E-POWER"})
for i in range(3):
    msp.add_blockref("XKCDFGHJ", (1000 + i * 1000, 7000), dxfattribs={"layer": "E-POWER"})
doc.saveas(sys.argv[1])
`;

let folder = "";

test.beforeEach(async ({ page }) => {
  folder = mkdtempSync(join(tmpdir(), "brs-e2e-cad-reading-"));
  await openPage(page);
});

test.afterEach(() => rmSync(folder, { recursive: true, force: true }));

// The value of one row of the counted facts.
const fact = (page: Page, label: string) => page.getByTestId("an-facts").locator("tr", { has: page.locator("th", { hasText: new RegExp(`^${label}$`) }) }).locator("td");

test("a door block on another layer counts, and nameless symbols go on a numbered sheet shown and sent", async ({ page, baseURL }) => {
  const dxf = join(folder, "شقة.dxf");
  execFileSync(python, ["-c", PLAN, dxf]);
  await pickOnAnalyze(page, baseURL, dxf, "رموز");
  const panel = page.getByTestId("an-plan");
  await expect(panel).toBeVisible({ timeout: 30_000 });
  await expect(fact(page, "الأبواب")).toHaveText("3");

  const sheet = page.getByTestId("an-symbols");
  await expect(sheet.locator("li")).toHaveCount(2);
  await expect(sheet.locator("li").first()).toContainText("رمز منسوخ بلا اسم 1");
  await expect(sheet.locator("li").first()).toContainText("×4");
  await expect(sheet.locator("li").nth(1)).toContainText("XKCDFGHJ");
  expect(await sheet.getByRole("img", { name: "ورقة الرموز المرقّمة" }).evaluate((img: HTMLImageElement) => [img.naturalWidth, img.naturalHeight])).toEqual([600, 120]);
  await expect(page.getByTestId("an-sentence")).toContainText("مرقّمة في صورة ورقة الرموز المرفقة");

  await fake("clear-requests");
  await page.getByTestId("an-send").click();
  await expect.poll(async () => {
    const log = (await fake("requests")) as { requests: { method: string; body: string | null }[] };
    const sent = log.requests.find((r) => r.method === "POST" && (r.body ?? "").includes("symbols_sheet"));
    return sent ? (JSON.parse(Buffer.from(sent.body!, "latin1").toString("utf8")).symbols_sheet as string).slice(0, 22) : null;
  }, { timeout: 15_000 }).toBe("data:image/png;base64,");
});

test("a handrail drawn as repeated pieces is reported in running metres, not as a count", async ({ page, baseURL }) => {
  const dxf = join(folder, "درابزين.dxf");
  const rail = `rail = doc.blocks.new("HANDRAIL-1000")
rail.add_lwpolyline([(0, 0), (1000, 0), (1000, 50), (0, 50)], close=True)
for i in range(4):
    msp.add_blockref("HANDRAIL-1000", (i * 1000, 9500), dxfattribs={"layer": "A-RAIL"})
`;
  execFileSync(python, ["-c", PLAN.replace("doc.saveas", rail + "doc.saveas"), dxf]);
  await pickOnAnalyze(page, baseURL, dxf, "درابزين");
  await expect(page.getByTestId("an-plan")).toBeVisible({ timeout: 30_000 });
  await expect(page.getByTestId("an-sentence")).toContainText("درابزين 4 م.ط (يُسعّر بالمتر الطولي لا بالعدد)");
});

// Walls drawn as plain lines and room names inside them, with no room outlines for the reader to measure.
const WALLS = `
import sys, ezdxf
doc = ezdxf.new("R2010")
doc.header["$INSUNITS"] = 4
msp = doc.modelspace()
for a, b in [((0, 0), (14000, 0)), ((14000, 0), (14000, 4000)), ((14000, 4000), (0, 4000)), ((0, 4000), (0, 0)),
             ((5000, 0), (5000, 4000)), ((10000, 0), (10000, 4000))]:
    msp.add_line(a, b, dxfattribs={"layer": "A-WALL"})
for x, name in [(2500, "Bedroom"), (7500, "Kitchen"), (12000, "Bath"), (20000, "Store")]:
    msp.add_text(name, dxfattribs={"layer": "A-TEXT", "height": 250}).set_placement((x, 2000))
doc.saveas(sys.argv[1])
`;

test("rooms closed only by wall lines are found from the walls, and a name outside them is listed as not closed", async ({ page, baseURL }) => {
  const dxf = join(folder, "جدران.dxf");
  execFileSync(python, ["-c", WALLS, dxf]);
  await pickOnAnalyze(page, baseURL, dxf, "جدران");
  await expect(page.getByTestId("an-plan")).toBeVisible({ timeout: 30_000 });
  const notes = page.getByTestId("an-notes");
  await expect(notes).toContainText("الغرف من الجدران المرسومة حولها (3 غرف)");
  await expect(notes).toContainText("غرف لم تُغلق جدرانها في الرسم فلم تُقس: Store.");
  await expect(page.getByTestId("an-rooms").locator("tbody tr")).toHaveCount(3);
});

// Two rooms named in Arabic, saved in the code page the header names (ezdxf writes its own header value).
const CODE_PAGE_PLAN = `
import sys, ezdxf
doc = ezdxf.new("R2000")
doc.header["$INSUNITS"] = 4
${THREE_ROOMS.replace(/"Bedroom"/, '"غرفة نوم"').replace(/"Kitchen"/, '"مطبخ"').replace(/"Living"/, '"صالة"')}
doc.saveas(sys.argv[1], encoding=sys.argv[3])
with open(sys.argv[1], "rb") as f:
    data = f.read()
with open(sys.argv[1], "wb") as f:
    f.write(data.replace(b"$DWGCODEPAGE\\n  3\\nANSI_1252\\n", b"$DWGCODEPAGE\\n  3\\n" + sys.argv[2].encode() + b"\\n"))
`;

for (const [codePage, encoding] of [["ANSI_1256", "cp1256"], ["DOS720", "cp720"], ["ansi_1256", "cp1256"]]) {
  test(`a drawing saved in code page ${codePage} shows its Arabic room names`, async ({ page, baseURL }) => {
    const dxf = join(folder, `${encoding}.dxf`);
    execFileSync(python, ["-c", CODE_PAGE_PLAN, dxf, codePage, encoding]);
    expect(readFileSync(dxf).includes(Buffer.from(`$DWGCODEPAGE\n  3\n${codePage}\n`))).toBe(true);
    await pickOnAnalyze(page, baseURL, dxf, "صفحة رموز");
    await expect(page.getByTestId("an-plan")).toBeVisible({ timeout: 30_000 });
    const rows = page.getByTestId("an-rooms").locator("tbody tr");
    await expect(rows.locator("td:first-child")).toHaveText(["صالة", "غرفة نوم", "مطبخ"]);
    await expect(rows.locator("td.num")).toHaveText(["40", "20", "12"]);
  });
}

test("a reading whose worker runs out of memory after it started says so with the drawing's size", async ({ page, baseURL }) => {
  // the worker dies as an exhausted one does: an error event after its started mark, seen after the page's own listener
  await page.addInitScript(() => {
    const Real = window.Worker;
    window.Worker = class extends Real {
      constructor(url: string | URL, opts?: WorkerOptions) {
        super(url, opts);
        if (opts?.name !== "planRead") return;
        const add = this.addEventListener.bind(this);
        this.addEventListener = ((type: string, listener: EventListener, o?: AddEventListenerOptions) => {
          add(type, listener, o);
          if (type === "message") add("message", (ev: Event) => {
            if ((ev as MessageEvent).data?.started) this.dispatchEvent(new ErrorEvent("error", { message: "Uncaught RangeError: Array buffer allocation failed", cancelable: true }));
          });
        }) as Worker["addEventListener"];
      }
    };
  });
  await page.reload();
  const dxf = join(folder, "كبير.dxf");
  execFileSync(python, ["-c", PLAN, dxf]);
  // padded with comments to a little over 4 MB: the message rounds up to 5
  const text = readFileSync(dxf, "latin1");
  writeFileSync(dxf, "999\n" + "x".repeat(4.2 * 1_048_576) + "\n" + text, "latin1");
  await pickOnAnalyze(page, baseURL, dxf, "ذاكرة");
  await expect(page.getByTestId("an-page")).toContainText("نفدت الذاكرة أثناء قراءة الملف (نحو 5 ميغابايت). ارفع PDF للوحة المطلوبة.", { timeout: 30_000 });
  await expect(page.getByTestId("an-plan")).toHaveCount(0);
});

test("kerbs drawn as repeated pieces go by the metre, and curtain-wall pieces are a curtain wall, not windows", async ({ page, baseURL }) => {
  const dxf = join(folder, "واجهة.dxf");
  const pieces = `kerb = doc.blocks.new("KERB-1000")
kerb.add_lwpolyline([(0, 0), (1000, 0), (1000, 150), (0, 150)], close=True)
mullion = doc.blocks.new("CW-MULLION-50")
mullion.add_lwpolyline([(0, 0), (50, 0), (50, 150), (0, 150)], close=True)
panel = doc.blocks.new("CW-PANEL")
panel.add_lwpolyline([(0, 0), (1200, 0), (1200, 1200), (0, 1200)], close=True)
glass = doc.blocks.new("CURTAIN-WINDOW")
glass.add_lwpolyline([(0, 0), (1200, 0), (1200, 1500), (0, 1500)], close=True)
for i in range(5):
    msp.add_blockref("KERB-1000", (i * 1000, -2000), dxfattribs={"layer": "S-KERB"})
for i in range(6):
    msp.add_blockref("CW-MULLION-50", (i * 1250, 12000), dxfattribs={"layer": "A-GLAZ"})
for i in range(4):
    msp.add_blockref("CW-PANEL", (i * 1250, 12200), dxfattribs={"layer": "A-CURTAIN"})
for i in range(3):
    msp.add_blockref("CURTAIN-WINDOW", (i * 1250, 13500), dxfattribs={"layer": "A-GLAZ"})
`;
  execFileSync(python, ["-c", PLAN.replace("doc.saveas", pieces + "doc.saveas"), dxf]);
  await pickOnAnalyze(page, baseURL, dxf, "قطع");
  await expect(page.getByTestId("an-plan")).toBeVisible({ timeout: 30_000 });
  const sentence = page.getByTestId("an-sentence");
  await expect(sentence).toContainText("عناصر طولية مرسومة بقطع رموز (تُسعّر بالمتر الطولي لا بالعدد، وقطعها ليست بنوداً): KERB-1000 5 م (5 قطعة)");
  await expect(sentence).toContainText("جدار ستائري مرسوم بقطع (13 قطعة من 3 نوع: CURTAIN-WINDOW، CW-MULLION-50، CW-PANEL)؛ لا تُعدّ شبابيك");
  await expect(fact(page, "الأبواب")).toHaveText("3");
  await expect(fact(page, "النوافذ")).toHaveText("0");
  await expect(sentence).toContainText("عدد الأبواب 3 وعدد النوافذ 0");
});

const titled = (title: string) => `msp.add_text("${title}", dxfattribs={"layer": "A-TITLE", "height": 400}).set_placement((2000, -1500))\n`;
const lights = `lamp = doc.blocks.new("LT-600")
lamp.add_circle((0, 0), 150)
lamp.add_line((-150, 0), (150, 0))
for i in range(12):
    msp.add_blockref("LT-600", (600 + (i % 6) * 1200, 1000 + (i // 6) * 2500), dxfattribs={"layer": "E-LIGHTING"})
`;

for (const [kind, extra, rooms] of [["a section", titled("SECTION A-A"), 4], ["an elevation", titled("FRONT ELEVATION"), 4], ["a detail sheet", titled("DOOR DETAILS"), 4], ["a lighting sheet", lights, 0]] as const) {
  test(`door and window blocks on ${kind} are not counted as the plan's`, async ({ page, baseURL }) => {
    const dxf = join(folder, "لوحة.dxf");
    execFileSync(python, ["-c", DXF_SCRIPT.replace("doc.saveas", extra + "doc.saveas"), dxf]);
    await pickOnAnalyze(page, baseURL, dxf, "نوع اللوحة");
    await expect(page.getByTestId("an-plan")).toBeVisible({ timeout: 30_000 });
    await expect(fact(page, "الأبواب")).toHaveText("0");
    await expect(fact(page, "النوافذ")).toHaveText("0");
    await expect(page.getByTestId("an-sentence")).toContainText("عدد الأبواب 0 وعدد النوافذ 0");
    // a services sheet's rooms go too; other sheets keep theirs
    await expect(page.getByTestId("an-rooms").locator("tbody tr")).toHaveCount(rooms);
  });
}
