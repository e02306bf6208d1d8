// The measuring tools through the real page and the test host: a drawing opens, its scale is set by
// measuring a known dimension, a length and an area are drawn, and their quantities show and are saved.
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import type { Page } from "@playwright/test";
import { makePdf, text } from "../src/plans/testing/pdfFixtures";
import { expect, test, testEndpoint } from "./fixtures";
import { screenOf, openPage } from "./helpers";
import { fake } from "./service";

let folder = "";
let problems: string[] = [];

test.beforeEach(async ({ page }) => {
  folder = mkdtempSync(join(tmpdir(), "brs-e2e-measure-"));
  problems = await openPage(page);
});

test.afterEach(() => rmSync(folder, { recursive: true, force: true }));


// A new project with the drawing opened in its workspace.
async function openDrawing(page: Page, baseURL: string | undefined, pdf: string, project: string) {
  await page.getByRole("button", { name: "مشروع جديد", exact: true }).first().click();
  const dialog = page.getByRole("dialog");
  await dialog.getByLabel("اسم المشروع").fill(project);
  await dialog.getByRole("button", { name: "أنشئ المشروع" }).click();
  await expect(dialog).toHaveCount(0);
  await page.keyboard.press("Control+4");
  await testEndpoint(baseURL, "dialogs", [[pdf]]);
  await page.getByTestId("tk-pick").click();
  return page.getByTestId("tk-workspace");
}

async function clickAt(page: Page, x: number, y: number) {
  const [sx, sy] = await screenOf(page, x, y);
  await page.mouse.move(sx, sy);
  await page.mouse.click(sx, sy);
}

test("a known dimension sets the scale, and a length and an area are measured with their quantities", async ({ page, baseURL }) => {
  // An 800 x 600 point outline: at 1:50 its bottom side is 14.11 m and its area 149.34 m².
  const pdf = join(folder, "مسقط القياس.pdf");
  writeFileSync(pdf, await makePdf([{ content: "1 w 100 100 m 900 100 l 900 700 l 100 700 l h S " + text("PLAN SCALE 1:100", 950, 40, 10) }]));

  const ws = await openDrawing(page, baseURL, pdf, `قياس ${Date.now()}`);
  await expect(ws.getByTestId("tk-scale")).toHaveText("المقياس 1:100");
  await expect(ws.locator(".tk-sheet img")).toHaveCount(1);
  const tools = ws.getByRole("toolbar", { name: "أدوات القياس" });

  // Calibration on the bottom side (800 points = 282.2 mm on paper), typed as 14.111 m.
  await tools.getByRole("button", { name: "قِس بُعداً معروفاً" }).click();
  await clickAt(page, 100, 742);
  await clickAt(page, 900, 742);
  await ws.getByTestId("tk-calib-length").fill("14.111");
  await ws.getByLabel("الوحدة").selectOption("m");
  await ws.getByRole("button", { name: "اعتمد المقياس" }).click();
  await expect(ws.getByTestId("tk-scale")).toHaveText("المقياس 1:50");

  // A length along the same side, ended with Enter; the cursor snaps to the outline's corner.
  await tools.getByRole("button", { name: "طول", exact: true }).click();
  await clickAt(page, 100, 742);
  const [sx, sy] = await screenOf(page, 897, 744);
  await page.mouse.move(sx, sy);
  await expect(ws.getByTestId("tk-snap")).toHaveText("طرف");
  await page.mouse.click(sx, sy);
  await page.keyboard.press("Enter");
  await expect(ws.getByTestId("tk-quantity")).toHaveText("«طول 1»: 14.11 م.ط");

  // An area by rectangle from corner to corner.
  await page.keyboard.press("Escape");
  await tools.getByRole("button", { name: "مساحة بمستطيل" }).click();
  await clickAt(page, 100, 142);
  await clickAt(page, 900, 742);
  await expect(ws.getByTestId("tk-quantity")).toHaveText("«مساحة 1»: 149.34 م²");

  // Typed on the command line: "REC" picks the rectangle tool, "4x3" gives a 4 x 3 m rectangle.
  await page.keyboard.press("Escape");
  await ws.getByTestId("tk-command").fill("rec");
  await ws.getByTestId("tk-command").press("Enter");
  await expect(tools.getByRole("button", { name: "مساحة بمستطيل" })).toHaveAttribute("aria-pressed", "true");
  await clickAt(page, 300, 300);
  const [cx, cy] = await screenOf(page, 400, 400);
  await page.mouse.move(cx, cy);
  await page.keyboard.press("4");
  await expect(ws.getByTestId("tk-command")).toBeFocused();
  await page.keyboard.type("x3");
  await page.keyboard.press("Enter");
  await expect(ws.getByTestId("tk-quantity")).toHaveText("«مساحة 2»: 12.00 م²");

  // An Arabic keyboard's digits open the command line the same way: "٢×٣٫٥" adds 2 x 3.5 m to the item.
  await tools.getByRole("button", { name: "مساحة بمستطيل" }).click();
  await clickAt(page, 600, 200);
  const [ax, ay] = await screenOf(page, 700, 300);
  await page.mouse.move(ax, ay);
  // Sent as an Arabic keyboard sends it (Playwright's US layout has no such key).
  const cdp = await page.context().newCDPSession(page);
  await cdp.send("Input.dispatchKeyEvent", { type: "keyDown", key: "٢", text: "٢", code: "Digit2" });
  await cdp.send("Input.dispatchKeyEvent", { type: "keyUp", key: "٢", code: "Digit2" });
  await expect(ws.getByTestId("tk-command")).toBeFocused();
  await expect(ws.getByTestId("tk-command")).toHaveValue("٢");
  await page.keyboard.type("×٣٫٥");
  await page.keyboard.press("Enter");
  await expect(ws.getByTestId("tk-quantity")).toHaveText("«مساحة 2»: 19.00 م²");

  // Counting: two positions, and a click on the first takes it away again.
  await page.keyboard.press("Escape");
  await tools.getByRole("button", { name: "عدّ", exact: true }).click();
  await clickAt(page, 500, 500);
  await clickAt(page, 600, 500);
  await expect(ws.getByTestId("tk-quantity")).toHaveText("«عدد 1»: 2 عدد");
  await clickAt(page, 501, 501);
  await expect(ws.getByTestId("tk-quantity")).toHaveText("«عدد 1»: 1 عدد");

  // The document holds the scale and the four items.
  await expect.poll(async () => page.evaluate(async () => {
    const ipc = window.__BRS_IPC__!;
    const keys = (await ipc.invoke("takeoff_list", {})) as string[];
    for (const key of keys) {
      const doc = JSON.parse((await ipc.invoke("takeoff_load", { key })) as string) as { meas?: { kind: string; name: string }[]; scales?: Record<string, number> };
      if (doc.scales?.["1"] === 50) return (doc.meas ?? []).map((m) => `${m.kind}:${m.name}`);
    }
    return null;
  }), { timeout: 10_000 }).toEqual(["length:طول 1", "area:مساحة 1", "area:مساحة 2", "count:عدد 1"]);
  expect(problems).toEqual([]);
});

test("a click measures a room, a separator splits a hall of two rooms, and undo takes the room back", async ({ page, baseURL }) => {
  // At 1:100: an 8 x 6 m hall whose middle wall leaves a 3 m opening, a kitchen on one side and a bedroom on the other.
  const M = 1000 / ((25.4 / 72) * 100);
  const PH = 500;
  const X = (m: number) => 60 + m * M, Y = (m: number) => 60 + m * M;
  let content = "0 0 0 RG 0.7 w\n";
  const line = (x0: number, y0: number, x1: number, y1: number) => (content += `${X(x0)} ${Y(y0)} m ${X(x1)} ${Y(y1)} l S\n`);
  line(0, 0, 8, 0); line(8, 0, 8, 6); line(8, 6, 0, 6); line(0, 6, 0, 0); line(4, 0, 4, 1.5); line(4, 4.5, 4, 6);
  for (let i = 0; i < 30; i++) content += `${20 + i * 6} 10 m ${20 + i * 6} 14 l S\n`;
  content += text("KITCHEN", X(1), Y(3), 8) + text("BEDROOM", X(5.5), Y(3), 8) + text("SCALE 1:100", 420, 20, 8);
  const pdf = join(folder, "شقة.pdf");
  writeFileSync(pdf, await makePdf([{ content, size: [600, PH] }]));
  const spot = (x: number, y: number): [number, number] => [X(x), PH - Y(y)];

  const ws = await openDrawing(page, baseURL, pdf, `غرف ${Date.now()}`);
  await expect(ws.getByTestId("tk-scale")).toHaveText("المقياس 1:100");
  await expect(ws.locator(".tk-sheet img")).toHaveCount(1);
  const tools = ws.getByRole("toolbar", { name: "أدوات القياس" });

  // "R" then "M" is the two-letter room command.
  await ws.getByTestId("tk-canvas").hover();
  await page.keyboard.press("r");
  await page.keyboard.press("m");
  await expect(tools.getByRole("button", { name: "غرفة بنقرة داخلها" })).toHaveAttribute("aria-pressed", "true");
  await clickAt(page, ...spot(2, 3));
  await expect(ws.locator(".tk-notice").last()).toContainText("KITCHEN");
  await expect(ws.locator(".tk-notice").last()).toContainText("BEDROOM");
  await expect(ws.getByTestId("tk-quantity")).toHaveCount(0);

  // A separator across the opening, then the kitchen alone.
  await ws.getByTestId("tk-command").fill("sep");
  await ws.getByTestId("tk-command").press("Enter");
  await expect(tools.getByRole("button", { name: "خط فاصل بين الغرف" })).toHaveAttribute("aria-pressed", "true");
  await clickAt(page, ...spot(4, 1.5));
  await clickAt(page, ...spot(4, 4.5));
  await tools.getByRole("button", { name: "غرفة بنقرة داخلها" }).click();
  await clickAt(page, ...spot(2, 3));
  await expect(ws.getByTestId("tk-quantity")).toHaveText(/^«KITCHEN»: 2[34]\.\d\d م²$/, { timeout: 15_000 });

  await page.keyboard.press("Control+z");
  await expect(ws.getByTestId("tk-quantity")).toHaveCount(0);
  // The separator stays in the document.
  await expect.poll(async () => page.evaluate(async () => {
    const ipc = window.__BRS_IPC__!;
    for (const key of (await ipc.invoke("takeoff_list", {})) as string[]) {
      const doc = JSON.parse((await ipc.invoke("takeoff_load", { key })) as string) as { seps?: unknown[]; meas?: unknown[] };
      if (doc.seps?.length) return [doc.seps.length, doc.meas?.length ?? 0];
    }
    return null;
  }), { timeout: 10_000 }).toEqual([1, 0]);
  expect(problems).toEqual([]);
});

test("on a sheet without drawing lines the room is read online around the click and waits for review", async ({ page, baseURL }) => {
  const pdf = join(folder, "ممسوح.pdf");
  writeFileSync(pdf, await makePdf([{ content: text("GROUND FLOOR", 500, 60, 14) }]));
  // The service answers one room covering the middle half of the picture (8 x 8 m of the 16 m crop at 1:100).
  await fake("inject", {
    path: "/api/desktop/v1/rooms/read", method: "POST", status: 200,
    body: { rooms: [{ name: "MAJLIS", poly: [[0.25, 0.25], [0.75, 0.25], [0.75, 0.75], [0.25, 0.75]] }] },
  });

  const ws = await openDrawing(page, baseURL, pdf, `ممسوح ${Date.now()}`);
  await expect(ws.locator(".tk-sheet img")).toHaveCount(1);
  const tools = ws.getByRole("toolbar", { name: "أدوات القياس" });

  // The online reading needs a confirmed scale: typed here.
  await tools.getByRole("button", { name: "قِس بُعداً معروفاً" }).click();
  await ws.getByTestId("tk-scale-typed").fill("100");
  await ws.getByRole("button", { name: "اعتمد المقياس" }).click();
  await expect(ws.getByTestId("tk-scale")).toHaveText("المقياس 1:100");

  await tools.getByRole("button", { name: "غرفة بنقرة داخلها" }).click();
  await clickAt(page, 595, 421);
  await expect(ws.getByTestId("tk-quantity")).toHaveText("«MAJLIS»: 64.00 م²", { timeout: 15_000 });
  await expect.poll(async () => page.evaluate(async () => {
    const ipc = window.__BRS_IPC__!;
    for (const key of (await ipc.invoke("takeoff_list", {})) as string[]) {
      const doc = JSON.parse((await ipc.invoke("takeoff_load", { key })) as string) as { meas?: { name: string; pending?: boolean }[] };
      const hit = doc.meas?.find((m) => m.name === "MAJLIS");
      if (hit) return hit.pending === true;
    }
    return null;
  }), { timeout: 10_000 }).toBe(true);
  expect(problems).toEqual([]);
});
