// The DXF and IFC readers against their public peers (dxf-parser, web-ifc): the runner is bundled for plain Node
// and each measurement runs in a fresh process, so that peak heaps do not mix.
import { execFileSync, spawnSync } from "node:child_process";
import { mkdirSync } from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { expect, it } from "vitest";

const here = path.dirname(fileURLToPath(import.meta.url));
const web = path.resolve(here, "..");

it("DXF and IFC readers against dxf-parser and web-ifc", () => {
  const out = path.join(web, "node_modules", ".cache", "brs-bench");
  mkdirSync(out, { recursive: true });
  const bundle = path.join(out, "cadReaders.mjs");
  execFileSync(path.join(web, "node_modules", ".bin", "rolldown"),
    [path.join(here, "cadReaders.ts"), "--format", "esm", "--platform", "node", "--external", "dxf-parser", "--external", "web-ifc", "-o", bundle],
    { cwd: web, stdio: "ignore" });
  const run = spawnSync(process.execPath, [bundle], { cwd: web, encoding: "utf8", env: { ...process.env, BRS_BENCH_SRC: here }, maxBuffer: 1 << 26 });
  console.log(run.stdout);
  if (run.status !== 0) console.log(run.stderr);
  expect(run.status).toBe(0);
  expect(run.stdout).toContain("ratio: time");
  expect.soft(run.stdout, "a plan reader goal was missed").toContain("plan readers: every goal met");
});
