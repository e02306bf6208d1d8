// The English is split in two: the tables the first screens need come with the start, the rest with the
// signed-in workspace. These checks keep the split invisible: every text the start's own modules show has
// its English from the first frame, the same English it has once every table is in, and the whole
// dictionary is what one merge of every table gives.
import { existsSync, readFileSync } from "node:fs";
import { dirname, relative, resolve } from "node:path";
import { beforeAll, describe, expect, it, vi } from "vitest";
import { interfaceTexts } from "./check.testing";

const src = resolve(__dirname, "..");

// The tests' setup adds every table; a fresh copy of the modules is the page's own start.
type DictionaryModule = typeof import("./dictionary");
let fresh: DictionaryModule;
let atStart: Record<string, string>;
beforeAll(async () => {
  vi.resetModules();
  fresh = await import("./dictionary");
  atStart = { ...fresh.dictionary };
});

// Every module the page's entry reaches by static imports: what runs before the first script mark. Dynamic
// `import()` and type-only imports do not count; style sheets and packages are not page modules.
function startModules(entry: string): string[] {
  const seen = new Set<string>();
  const visit = (file: string) => {
    if (seen.has(file)) return;
    seen.add(file);
    const code = readFileSync(file, "utf8").replace(/\/\*[\s\S]*?\*\//g, "").replace(/^\s*\/\/.*$/gm, "");
    const specs = [
      ...code.matchAll(/^\s*(?:import|export)\s+(?!type\s)(?:[^'";]*?\sfrom\s+)?["'](\.[^"']+)["']/gm),
    ].map((m) => m[1]);
    for (const spec of specs) {
      const base = resolve(dirname(file), spec);
      const found = [base, `${base}.ts`, `${base}.tsx`, `${base}/index.ts`, `${base}/index.tsx`].find(
        (p) => existsSync(p) && /\.tsx?$/.test(p),
      );
      if (found) visit(found);
    }
  };
  visit(entry);
  return [...seen];
}

describe("the modules at start", () => {
  const modules = startModules(resolve(src, "main.tsx")).map((f) => relative(src, f));

  it("are found by the walk: the sign-in screens are among them and the workspace's are not", () => {
    expect(modules).toEqual(expect.arrayContaining(["App.tsx", "account/AccountProvider.tsx", "account/SignIn.tsx", "i18n/runtime.ts"]));
    for (const lazy of ["Workspace.tsx", "shell/Shell.tsx", "home/HomePage.tsx", "i18n/workspaceTexts.ts"]) expect(modules).not.toContain(lazy);
  });

  it("have the English of every text they show from the start", () => {
    const missing = modules.flatMap((file) =>
      interfaceTexts(readFileSync(resolve(src, file), "utf8"), file.endsWith(".tsx"))
        .filter((f) => f.kind === "call" && !Object.prototype.hasOwnProperty.call(atStart, f.text))
        .map((f) => `${file}:${f.line}: ${f.text}`));
    expect(missing).toEqual([]);
  });
});

describe("the workspace's tables", () => {
  const every = import.meta.glob<Record<string, unknown>>(["../**/dictionary.ts", "!../i18n/dictionary.ts"], { eager: true });

  it("added, give what one merge of every table gives, and a text of the start keeps its English", async () => {
    const before = Object.keys(atStart).length;
    await import("./workspaceTexts");
    const { dictionary, mergeTables } = fresh;
    // One merge in path order is the bundler's glob order, which the dictionary always merged in.
    expect(Object.keys(every)).toEqual(Object.keys(every).sort());
    expect({ ...dictionary }).toEqual(mergeTables(every));
    expect(Object.keys(dictionary).length).toBeGreaterThan(before);
    const changed = Object.entries(atStart).filter(([k, v]) => dictionary[k] !== v).map(([k, v]) => `${k}: ${v} -> ${dictionary[k]}`);
    expect(changed).toEqual([]);
  });

  it("and the start's are every folder's table, each once", () => {
    const start = import.meta.glob(["../account/dictionary.ts", "../data/dictionary.ts", "../takeoff/dictionary.ts"]);
    const workspace = import.meta.glob(["../**/dictionary.ts", "!../i18n/dictionary.ts", "!../account/dictionary.ts", "!../data/dictionary.ts", "!../takeoff/dictionary.ts"]);
    expect([...Object.keys(start), ...Object.keys(workspace)].sort()).toEqual(Object.keys(every).sort());
    expect(Object.keys(start).filter((k) => k in workspace)).toEqual([]);
  });
});
