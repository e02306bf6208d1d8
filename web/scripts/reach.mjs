// Fails when a production source file under src/ is reached by no import chain from the program's entries
// (src/main.tsx and the workers, see knip.json), unless unreached-allowlist.txt names it. Test helpers live
// in testing/ or fixtures/ folders or carry a testing/test* name and are not production files.
// A listed file that is reached again is only warned about: delete its line.
// usage: node scripts/reach.mjs   (from web/)
import { spawnSync } from "node:child_process";
import { existsSync, readFileSync } from "node:fs";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";

const web = join(dirname(fileURLToPath(import.meta.url)), "..");
const knip = join(web, "node_modules", "knip", "bin", "knip.js");
const listFile = join(web, "unreached-allowlist.txt");
const HELPER = /(^|\/)(testing|test[A-Z][A-Za-z]*|fixtures?|[A-Za-z]+\.testing)\.(ts|tsx)$|\/fixtures\/|\/testing\//;

if (!existsSync(knip)) {
  console.error("reach: knip is not installed (run scripts/setup)");
  process.exit(2);
}
const run = spawnSync(process.execPath, [knip, "--production", "--include", "files", "--reporter", "json", "--no-progress"], {
  cwd: web,
  encoding: "utf8",
  maxBuffer: 64 << 20,
});
// knip exits 1 when it found issues, 2 and above when it could not run.
let report;
try {
  if (run.status === null || run.status > 1) throw new Error(run.stderr || `exit ${run.status}`);
  report = JSON.parse(run.stdout);
} catch (e) {
  console.error(`reach: knip failed: ${e instanceof Error ? e.message : e}`);
  process.exit(2);
}

const unreached = new Set(
  (report.issues ?? [])
    .flatMap((i) => (i.files ?? []).map((f) => f.name ?? i.file))
    .filter((f) => f.startsWith("src/") && !HELPER.test(f)),
);
const listed = existsSync(listFile)
  ? readFileSync(listFile, "utf8").split("\n").map((l) => l.trim()).filter((l) => l && !l.startsWith("#"))
  : [];
const allowed = new Set(listed);

const unlisted = [...unreached].filter((f) => !allowed.has(f)).sort();
const stale = listed.filter((f) => !unreached.has(f));
for (const f of stale) console.warn(`reach: warning: ${f} is reached now (or gone): delete its line from unreached-allowlist.txt`);
if (unlisted.length) {
  console.error("reach: these production files are reached by no import from src/main.tsx or the workers:");
  for (const f of unlisted) console.error(`  ${f}`);
  console.error("Wire each into a screen, or move a test-only helper into a testing/ folder or a *.testing.ts file.");
  process.exit(1);
}
console.log(`reach: every production file is reached (${unreached.size} still allowed unreached, ${stale.length} stale lines)`);
