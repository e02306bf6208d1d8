// Block counting on a real drawing: a DXF with block inserts written by ezdxf, turned into a PDF, its block index
// read back through PDF.js and counted by name and by a pick.
import { execFileSync } from "node:child_process";
import { existsSync, mkdtempSync, readFileSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { beforeAll, describe, expect, it } from "vitest";
import { dxfToPdf } from "../../plans/dxfpdf/render";
import { openPdf } from "../../plans/pdf/document";
import { blockKinds, blockPositions } from "../../plans/schedules/blocks";
import { usePackagePdfjs } from "../../plans/testing/nodePdfjs";
import { counted, countByNames, pickCount } from "./rules";
import { blockDataOf } from "./sources";

beforeAll(usePackagePdfjs);

const python = existsSync("/usr/bin/python3") ? "/usr/bin/python3" : "python3"; // the Debian python carries ezdxf
const SCRIPT = `
import sys, ezdxf
doc = ezdxf.new("R2000", setup=False)
doc.header["$INSUNITS"] = 6
doc.layers.add("A-WALL")
doc.layers.add("P-FIXT")
wc = doc.blocks.new("WC")
wc.add_lwpolyline([(0, 0), (0.4, 0), (0.4, 0.7), (0, 0.7)], close=True)
wc.add_circle((0.2, 0.45), 0.15)
msp = doc.modelspace()
msp.add_lwpolyline([(0, 0), (12, 0), (12, 8), (0, 8)], close=True, dxfattribs={"layer": "A-WALL"})
for x in (1, 3, 5, 7):
    msp.add_blockref("WC", (x, 1), dxfattribs={"layer": "P-FIXT"})
doc.saveas(sys.argv[1])
`;

describe("counting the blocks of a drawing", () => {
  it("reads the block index of the drawing's PDF and counts its instances", async () => {
    const file = path.join(mkdtempSync(path.join(tmpdir(), "brs-count-dxf-")), "wc.dxf");
    execFileSync(python, ["-c", SCRIPT, file]);
    const r = await dxfToPdf(readFileSync(file, "utf8"), null);
    const doc = await openPdf(r.bytes);
    const data = (await blockDataOf(doc))!;
    expect(data.kinds).toContain("WC");
    expect(blockKinds(data, 1, { w: 1190, h: 842 }).find((k) => k.name === "WC")).toMatchObject({ count: 4, hidden: false });
    const byName = countByNames([], data, ["WC"], [], undefined, 1);
    expect(byName.meas.map((m) => [m.name, counted(m), m.blk])).toEqual([["WC", 4, "WC"]]);
    const one = blockPositions(data, "WC")[0];
    const picked = pickCount([], { data, page: one.page, at: { x: one.cx, y: one.cy }, near: 8, pages: new Set([one.page]), name: "مرحاض", now: 2 })!;
    expect(counted(picked.meas[0])).toBe(4);
    expect(picked.meas[0].desc).toBe("WC");
  });
});
