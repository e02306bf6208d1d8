// A sheet's take-off exported as the overlay DXF from the workspace menu: an R12-style file that ezdxf reads
// with a layer per item, and that the import of the same menu brings back as items.
import { execFileSync } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { python } from "../src/plans/cad/testFixtures";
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

test("the sheet's take-off goes out as an overlay DXF and comes back by the import", async ({ page, baseURL }) => {
  const pdf = join(folder, "مسقط.pdf");
  writeFileSync(pdf, await makePdf([{ content: "2 w 100 100 m 900 100 l 900 700 l 100 700 l h S " + text("GROUND FLOOR PLAN SCALE 1:100", 600, 40, 12) }]));
  const id = await newProjectId(page, `تراكب ${Date.now()}`);
  const doc = JSON.stringify({
    v: 1, saved_at: 1, scales: { 1: 100 },
    meas: [
      { id: "m1", name: "باب خشب", code: "D1", kind: "count", hits: [{ page: 1, cx: 200, cy: 200, box: [195, 195, 205, 205] }] },
      { id: "m2", name: "غرفة النوم", kind: "area", areas: [{ page: 1, poly: [[100, 100], [400, 100], [400, 300], [100, 300]] }] },
    ],
  });
  await page.evaluate(([key, json]) => window.__BRS_IPC__!.invoke("takeoff_save", { key, json }), [takeoffKey(id, await fileKey(readFileSync(pdf))), doc]);
  await page.keyboard.press("Control+4");
  await testEndpoint(baseURL, "dialogs", [[pdf]]);
  await page.getByTestId("tk-pick").click();
  const ws = page.getByTestId("tk-workspace");
  await expect(ws.getByTestId("tk-drawing-name")).toHaveText("مسقط");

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
