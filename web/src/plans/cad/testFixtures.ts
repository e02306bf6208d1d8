// Test helpers: drawings written by ezdxf, the shared real sample files.
import { execFileSync } from "node:child_process";
import { existsSync, mkdtempSync, readFileSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";

const here = path.dirname(fileURLToPath(import.meta.url));
export const repoRoot = path.resolve(here, "..", "..", "..", "..");
// The shared sample files sit beside the repository; a worktree one folder further down finds them one level up.
export const sharedFixtures =
  [path.resolve(repoRoot, "..", "shared", "fixtures"), path.resolve(repoRoot, "..", "..", "shared", "fixtures")].find((p) => existsSync(p)) ??
  path.resolve(repoRoot, "..", "shared", "fixtures");

// The Debian python carries python3-ezdxf; a user's own python3 first on PATH may not.
export const python = existsSync("/usr/bin/python3") ? "/usr/bin/python3" : "python3";

let made: string | null = null;
export function ezdxfPlans(): string {
  if (made) return made;
  made = mkdtempSync(path.join(tmpdir(), "brs-dxf-"));
  execFileSync(python, [path.join(here, "fixtures", "make_plans.py"), made]);
  return made;
}

export const planText = (name: string) => readFileSync(path.join(ezdxfPlans(), name), "utf8");

export function ezdxfFacts(file: string): { entities: number; inserts: number; texts: number; areas: number[]; insunits: number | null } {
  return JSON.parse(execFileSync(python, [path.join(here, "fixtures", "ezdxf_facts.py"), file], { encoding: "utf8" }));
}
