import { describe, expect, it } from "vitest";
import { readFileSync } from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { dxf } from "./dxf";
import { forgetDxfModel } from "./dxfModel";
import { BrsPlanFiles } from "./planFiles";
import { readPlan } from "../../workers/planRead";

// A small plan from the benchmark's generator (bench/make_bench_dxf.py), with the facts the reader gave before it was
// tuned for speed: the faster reader must give the same facts, to the last room and sentence.
const here = path.dirname(fileURLToPath(import.meta.url));
const text = readFileSync(path.join(here, "fixtures", "bench-plan.dxf"), "utf8");
const expected = JSON.parse(readFileSync(path.join(here, "fixtures", "bench-plan.facts.json"), "utf8"));

describe("the benchmark's generated plan", () => {
  it("gives the same facts from the reader and from the worker's pipeline", () => {
    forgetDxfModel();
    const facts = dxf(text);
    expect(facts.roomsCount).toBe(118);
    expect(JSON.parse(JSON.stringify(facts))).toEqual(expected.facts);
    forgetDxfModel();
    expect(JSON.parse(JSON.stringify(readPlan(BrsPlanFiles, "dxf", text, "ar", () => {})))).toEqual(expected.plan);
  });

  it("gives the same facts when the text is read again and when its lines end in CRLF", () => {
    // the kept model is reused for the same text; a CRLF copy is parsed anew
    expect(JSON.parse(JSON.stringify(dxf(text)))).toEqual(expected.facts);
    forgetDxfModel();
    expect(JSON.parse(JSON.stringify(dxf(text.replace(/\n/g, "\r\n"))))).toEqual(expected.facts);
  });
});
