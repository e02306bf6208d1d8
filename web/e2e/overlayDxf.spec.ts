// A sheet's take-off exported as the overlay DXF from the workspace menu: an R12-style file that ezdxf reads
// with a layer per item, and that the import of the same menu brings back as items.
import { execFileSync } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import type { Page } from "@playwright/test";
import { python } from "../src/plans/cad/testFixtures";
import { overlayLayerName, writeOverlayDxf } from "../src/plans/schedules/overlay";
import { makePdf, text } from "../src/plans/testing/pdfFixtures";
import { fileKey, takeoffKey } from "../src/takeoff/keys";
import { expect, test, testEndpoint } from "./fixtures";
import { newProjectId, openPage } from "./helpers";

const READ = `
import json, sys, ezdxf
doc = ezdxf.readfile(sys.argv[1])
print(json.dumps({"version": doc.dxfversion, "errors": len(doc.audit().errors),
  "ents": [[e.dxftype(), e.dxf.layer, len(list(e.vertices)) if e.dxftype() == "POLYLINE" else 0] for e in doc.modelspace()]}))
`;

let folder = "";

test.beforeEach(async ({ page }) => {
  folder = mkdtempSync(join(tmpdir(), "brs-e2e-overlay-"));
  await openPage(page);
});

test.afterEach(() => rmSync(folder, { recursive: true, force: true }));

// a one-sheet plan opened on the take-off page, with the take-off saved for it beforehand
async function openPlan(page: Page, baseURL: string | undefined, meas: unknown[]) {
  const pdf = join(folder, "مسقط.pdf");
  writeFileSync(pdf, await makePdf([{ content: "2 w 100 100 m 900 100 l 900 700 l 100 700 l h S " + text("GROUND FLOOR PLAN SCALE 1:100", 600, 40, 12) }]));
  const id = await newProjectId(page, `تراكب ${Date.now()}`);
  const doc = JSON.stringify({ v: 1, saved_at: 1, scales: { 1: 100 }, meas });
  await page.evaluate(([key, json]) => window.__BRS_IPC__!.invoke("takeoff_save", { key, json }), [takeoffKey(id, await fileKey(readFileSync(pdf))), doc]);
  await page.keyboard.press("Control+4");
  await testEndpoint(baseURL, "dialogs", [[pdf]]);
  await page.getByTestId("tk-pick").click();
  const ws = page.getByTestId("tk-workspace");
  await expect(ws.getByTestId("tk-drawing-name")).toHaveText("مسقط");
  return ws;
}

test("the sheet's take-off goes out as an overlay DXF and comes back by the import", async ({ page, baseURL }) => {
  const ws = await openPlan(page, baseURL, [
    { id: "m1", name: "باب خشب", code: "D1", kind: "count", hits: [{ page: 1, cx: 200, cy: 200, box: [195, 195, 205, 205] }] },
    { id: "m2", name: "غرفة النوم", kind: "area", areas: [{ page: 1, poly: [[100, 100], [400, 100], [400, 300], [100, 300]] }] },
  ]);

  const target = join(folder, "تراكب");
  await testEndpoint(baseURL, "dialogs", [target]);
  await ws.getByTestId("tk-export").click();
  await ws.getByRole("menuitem", { name: "صدّر حصر هذه اللوحة DXF", exact: true }).click();
  await expect(ws.getByRole("status").filter({ hasText: "صُدّر بندان إلى تراكب.dxf" })).toBeVisible({ timeout: 20_000 });
  const file = `${target}.dxf`;
  const raw = readFileSync(file, "latin1");
  expect(raw).toContain("$ACADVER\r\n1\r\nAC1009\r\n");
  const read = JSON.parse(execFileSync(python, ["-c", READ, file], { encoding: "utf8" })) as { version: string; errors: number; ents: [string, string, number][] };
  expect(read.version).toBe("AC1009");
  expect(read.errors).toBe(0);
  expect(read.ents.filter(([t]) => t === "POLYLINE").map(([, l, n]) => [l, n])).toEqual([["BRS2", 4]]);
  expect(read.ents.filter(([t]) => t === "INSERT").map(([, l]) => l)).toEqual(["BRS1_D1"]);

  // the same file imported: both items again, beside the ones it came from
  await testEndpoint(baseURL, "dialogs", [[file]]);
  await ws.getByTestId("tk-export").click();
  await ws.getByRole("menuitem", { name: "استورد حصراً من DXF أو ZIP…" }).click();
  await expect(ws.getByRole("status").filter({ hasText: /^استُورد بندان من/ })).toBeVisible({ timeout: 20_000 });
});

test("an overlay edited in a CAD program comes back with its Arabic names in reading order", async ({ page, baseURL }) => {
  const ws = await openPlan(page, baseURL, []);
  // no definitions beside the layers: the item's name is the layer's, written shaped and in visual order
  const tiles = overlayLayerName("بلاط أرضيات"), counts = overlayLayerName("لمبة سقف");
  const file = join(folder, "معدّل.dxf");
  writeFileSync(file, writeOverlayDxf({
    layers: [{ name: tiles, color: "#00a000" }, { name: counts, color: "#ff0000" }],
    ents: [
      { k: "poly", layer: tiles, closed: true, pts: [[100, 100], [400, 100], [400, 300], [100, 300]] },
      { k: "text", layer: tiles, at: [450, 350], h: 8, s: "بلاط أرضيات: 6 م²" },
      { k: "text", layer: counts, at: [150, 150], h: 8, s: "L1" },
      { k: "text", layer: counts, at: [250, 150], h: 8, s: "L2" },
    ],
    units: 0,
  }), "latin1");
  expect(readFileSync(file, "latin1")).not.toContain("\\U+0628"); // the file holds presentation forms, not the base letters
  await testEndpoint(baseURL, "dialogs", [[file]]);
  await ws.getByTestId("tk-export").click();
  await ws.getByRole("menuitem", { name: "استورد حصراً من DXF أو ZIP…" }).click();
  await expect(ws.getByRole("status").filter({ hasText: /^استُورد بندان من/ })).toBeVisible({ timeout: 20_000 });
  const items = ws.getByTestId("tk-items").getByTestId("tk-item");
  await expect(items.locator(".tk-item-name bdi")).toHaveText(["بلاط أرضيات", "لمبة سقف"]);
  await expect(items.getByTestId("tk-item-qty")).toHaveText(["74.67 م²", "2 عدد"]);
});
