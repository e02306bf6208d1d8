// The take-off page through the real page and the test host: a PDF and a DXF drawing picked in the
// (scripted) file dialog open with their sheets, layers and scale; hiding a layer is saved in the
// take-off document and is back when the drawing opens again.
import { execFileSync } from "node:child_process";
import { existsSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { makePdf, text } from "../src/plans/testing/pdfFixtures";
import { fileKey, takeoffKey } from "../src/takeoff/keys";
import { expect, test, testEndpoint } from "./fixtures";
import { newProject, openPage } from "./helpers";

const python = existsSync("/usr/bin/python3") ? "/usr/bin/python3" : "python3"; // the Debian python carries ezdxf

// A 12 x 8 m flat in metres, written by ezdxf: walls, a door with its swing, room names.
const DXF_SCRIPT = `
import sys, ezdxf
doc = ezdxf.new("R2000", setup=False)
doc.header["$INSUNITS"] = 6
doc.layers.add("A-WALL", color=7)
doc.layers.add("A-DOOR", color=1)
doc.layers.add("A-TEXT", color=3)
msp = doc.modelspace()
msp.add_lwpolyline([(0, 0), (12, 0), (12, 8), (0, 8)], close=True, dxfattribs={"layer": "A-WALL"})
msp.add_line((6, 0), (6, 8), dxfattribs={"layer": "A-WALL"})
msp.add_line((6, 3), (6.9, 3), dxfattribs={"layer": "A-DOOR"})
msp.add_arc((6, 3), 0.9, 0, 90, dxfattribs={"layer": "A-DOOR"})
msp.add_text("LIVING", dxfattribs={"layer": "A-TEXT", "height": 0.3, "insert": (2, 4)})
msp.add_text("BEDROOM", dxfattribs={"layer": "A-TEXT", "height": 0.3, "insert": (8, 4)})
doc.saveas(sys.argv[1])
`;

let folder = "";
let problems: string[] = [];

test.beforeEach(async ({ page }) => {
  folder = mkdtempSync(join(tmpdir(), "brs-e2e-takeoff-"));
  problems = await openPage(page);
});

test.afterEach(() => rmSync(folder, { recursive: true, force: true }));

test("a picked PDF and a picked DXF open with their sheets, layers and scale; a hidden layer is saved", async ({ page, baseURL }) => {
  const pdf = join(folder, "مخطط الدور الأرضي.pdf");
  const content = "2 w /OC /L0 BDC 100 100 m 900 100 l 900 700 l 100 700 l h S EMC /OC /L1 BDC 500 100 m 500 700 l S EMC " +
    text("GROUND FLOOR PLAN", 700, 60, 14) + text("SCALE 1:100", 700, 40, 10);
  writeFileSync(pdf, await makePdf([{ content }, { content: text("SECTIONS SCALE 1:100", 700, 40, 10) }], {
    layers: [{ name: "A-WALL" }, { name: "A-DOOR" }],
  }));
  const dxf = join(folder, "plan.dxf");
  execFileSync(python, ["-c", DXF_SCRIPT, dxf]);

  await newProject(page, `حصر الاختبار ${Date.now()}`);
  await page.keyboard.press("Control+4");
  await expect(page.getByText("تحصر لمشروع:")).toBeVisible();

  await testEndpoint(baseURL, "dialogs", [[pdf]]);
  await page.getByTestId("tk-pick").click();
  const ws = page.getByTestId("tk-workspace");
  await expect(ws.getByTestId("tk-drawing-name")).toHaveText("مخطط الدور الأرضي");
  await expect(ws.getByTestId("tk-sheets").getByRole("button")).toHaveCount(2);
  const layers = ws.getByTestId("tk-layers");
  await expect(layers.getByRole("checkbox")).toHaveCount(2);
  await expect(layers).toContainText("A-WALL");
  await expect(layers).toContainText("A-DOOR");
  await expect(ws.getByTestId("tk-scale")).toHaveText("المقياس 1:100");
  await expect(ws.locator(".tk-sheet img")).toHaveCount(1);

  // The wheel zooms in; fit brings the whole sheet back.
  const canvas = ws.getByTestId("tk-canvas");
  const fitZoom = Number(await canvas.getAttribute("data-zoom"));
  await canvas.hover();
  await page.mouse.wheel(0, -100);
  await expect.poll(async () => Number(await canvas.getAttribute("data-zoom"))).toBeCloseTo(fitZoom * 1.15, 2);
  await ws.getByRole("button", { name: "ملء: تظهر اللوحة كاملة" }).click();
  await expect.poll(async () => Number(await canvas.getAttribute("data-zoom"))).toBeCloseTo(fitZoom, 2);
  await ws.getByRole("button", { name: "دوّر اللوحة 90° يميناً" }).click();
  await expect(canvas).toHaveAttribute("data-rot", "90");

  // Hiding a layer is written into the take-off document.
  await layers.getByRole("checkbox", { name: "A-DOOR" }).uncheck();
  await expect.poll(async () => page.evaluate(async () => {
    const ipc = window.__BRS_IPC__!;
    const keys = (await ipc.invoke("takeoff_list", {})) as unknown;
    const list = Array.isArray(keys) ? keys.map((k) => (typeof k === "string" ? k : (k as { key: string }).key)) : [];
    for (const key of list) {
      // Other tests' take-offs share the store; one that cannot be read here is not this one.
      const doc = JSON.parse((await ipc.invoke("takeoff_load", { key }).catch(() => "{}")) as string) as { hidden?: unknown[]; rots?: unknown };
      if (doc.hidden?.length === 1) return { hidden: doc.hidden.length, rots: JSON.stringify(doc.rots ?? null) };
    }
    return null;
  }), { timeout: 10_000 }).toEqual({ hidden: 1, rots: expect.stringContaining("90") });

  // Back to the list: the drawing is the project's last one and opens with the layer still hidden.
  await ws.getByRole("button", { name: "المخططات" }).click();
  await page.getByTestId("tk-last").click();
  await expect(page.getByTestId("tk-layers").getByRole("checkbox", { name: "A-DOOR" })).not.toBeChecked();
  await expect(page.getByTestId("tk-layers").getByRole("checkbox", { name: "A-WALL" })).toBeChecked();
  await expect(page.getByTestId("tk-canvas")).toHaveAttribute("data-rot", "90");

  // A DXF drawing is rendered to sheets with its CAD layers and its true scale.
  await page.getByRole("button", { name: "المخططات" }).click();
  await testEndpoint(baseURL, "dialogs", [[dxf]]);
  await page.getByTestId("tk-pick").click();
  const cad = page.getByTestId("tk-workspace");
  await expect(cad.getByTestId("tk-drawing-name")).toHaveText("plan (DXF)", { timeout: 30_000 });
  await expect(cad.getByTestId("tk-sheets").getByRole("button")).not.toHaveCount(0);
  for (const name of ["A-WALL", "A-DOOR", "A-TEXT"]) await expect(cad.getByTestId("tk-layers")).toContainText(name);
  await expect(cad.getByTestId("tk-scale")).toHaveText(/^المقياس 1:\d+$/);
  await expect(page.getByTestId("tk-error")).toHaveCount(0);
  expect(problems).toEqual([]);
});

test("a drawing re-saved with changes after take-off is recognised as a revision, carries its measurements and opens compared", async ({ page, baseURL }) => {
  const path = join(folder, "مسقط.pdf");
  const sheet = (extra: string) => makePdf([{ content: `2 w 100 100 m 900 100 l 900 700 l 100 700 l h S ${extra}` + text("PLAN SCALE 1:50", 700, 40) }]);
  writeFileSync(path, await sheet(""));
  const name = `مراجعة ${Date.now()}`;
  await newProject(page, name);
  // The project's id, once the store has saved it.
  let id = "";
  await expect.poll(async () => (id = await page.evaluate(async (name) => {
    const db = JSON.parse((await window.__BRS_IPC__!.invoke("db_load", {})) as string) as { projects: { id: string; name: string }[] };
    return db.projects.find((p) => p.name === name)?.id ?? "";
  }, name))).not.toBe("");
  const before = await fileKey(readFileSync(path));
  // Earlier work on the first version: one measured wall.
  const doc = JSON.stringify({ v: 1, meas: [{ id: "m1", name: "جدار", kind: "length" }], saved_at: 1 });
  await page.evaluate(([key, json]) => window.__BRS_IPC__!.invoke("takeoff_save", { key, json }), [takeoffKey(id, before), doc]);

  await page.keyboard.press("Control+4");
  await testEndpoint(baseURL, "dialogs", [[path]]);
  await page.getByTestId("tk-pick").click();
  await expect(page.getByTestId("tk-scale")).toHaveText("المقياس 1:50");
  await page.getByRole("button", { name: "المخططات" }).click();

  // The same file changed: a new key at the same path.
  writeFileSync(path, await sheet("500 100 m 500 700 l S"));
  const after = await fileKey(readFileSync(path));
  expect(after).not.toBe(before);
  await testEndpoint(baseURL, "dialogs", [[path]]);
  await page.getByTestId("tk-pick").click();
  const question = page.getByRole("dialog");
  await expect(question).toContainText("هل هذه نسخة معدّلة من المخطط؟");
  await question.getByRole("button", { name: "نعم، نسخة معدّلة" }).click();

  const ws = page.getByTestId("tk-workspace");
  await expect(ws.getByRole("button", { name: "قارن بالنسخة السابقة" })).toHaveAttribute("aria-pressed", "true");
  await expect(ws.locator(".tk-compare")).toHaveCount(1, { timeout: 20_000 });
  const carried = await page.evaluate((key) => window.__BRS_IPC__!.invoke("takeoff_load", { key }), takeoffKey(id, after));
  expect((JSON.parse(carried as string) as { meas: { id: string }[] }).meas.map((m) => m.id)).toEqual(["m1"]);
  // The project now holds the new drawing revising the old one, which is marked replaced; both carry
  // work, so the program keeps a copy of each.
  await expect.poll(async () => page.evaluate(async (id) => {
    const db = JSON.parse((await window.__BRS_IPC__!.invoke("db_load", {})) as string) as { projects: { id: string; drawings?: { key: string; prev?: string; replaced?: boolean; copy?: string }[] }[] };
    return (db.projects.find((p) => p.id === id)?.drawings ?? []).map((d) => [d.key, d.prev ?? null, d.replaced ?? false, typeof d.copy === "string"]);
  }, id), { timeout: 10_000 }).toEqual([[after, before, false, true], [before, null, true, true]]);
  expect(problems).toEqual([]);
});
