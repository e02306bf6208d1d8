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
import { WC_DXF_SCRIPT } from "./testDrawings";

beforeAll(usePackagePdfjs);

const python = existsSync("/usr/bin/python3") ? "/usr/bin/python3" : "python3"; // the Debian python carries ezdxf

describe("counting the blocks of a drawing", () => {
  it("reads the block index of the drawing's PDF and counts its instances", async () => {
    const file = path.join(mkdtempSync(path.join(tmpdir(), "brs-count-dxf-")), "wc.dxf");
    execFileSync(python, ["-c", WC_DXF_SCRIPT, file]);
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
