// @vitest-environment jsdom
// The shell inside the desktop program: the bridge is there before the page's modules load.
import { act, cleanup, render, screen } from "@testing-library/react";
import { afterEach, beforeAll, expect, it, vi } from "vitest";
import { fakeBridge } from "./api/testing/fakeBridge";
import type { ShellProjects } from "./projects";

const pending: Array<string | null> = ["/home/u/فيلا.brs"];
const fake = fakeBridge((s) => (s.cmd === "take_open_file" ? pending.shift() ?? null : null));
let closeHandler: (() => Promise<boolean> | boolean) | null = null;
Object.assign(fake.bridge, {
  onCloseRequested: (cb: () => Promise<boolean>) => {
    closeHandler = cb;
    return () => { closeHandler = null; };
  },
});

let Shell: typeof import("./Shell").Shell;
let DialogHost: typeof import("./DialogHost").DialogHost;
const opened: string[] = [];

beforeAll(async () => {
  window.__BRS_IPC__ = fake.bridge;
  vi.resetModules();
  ({ Shell } = await import("./Shell"));
  ({ DialogHost } = await import("./DialogHost"));
  const pages = await import("./pages");
  pages.registerPage("project", ({ route }) => <p>project {String(route.id)}</p>);
  pages.setShellHooks({
    openProjectFile: async (entry) => {
      opened.push(`${entry?.path} ${entry?.name}`);
      return entry?.name === "فيلا.brs" ? "p1" : "p2";
    },
  });
});

afterEach(cleanup);

function projects(flush: () => Promise<void>): ShellProjects {
  return {
    subscribe: () => () => undefined, revision: () => 0, name: (id) => ({ p1: "فيلا", p2: "برج" })[id] ?? null,
    changed: () => false, opened: () => undefined, save: async () => undefined, discard: async () => undefined,
    flush, defaultView: () => "pricing",
  };
}

it("opens the file handed over at start in a tab, and the one of a second start too", async () => {
  await act(async () => void render(<Shell projects={projects(async () => undefined)} />));
  await act(async () => new Promise((r) => setTimeout(r, 0)));
  expect(opened).toEqual(["/home/u/فيلا.brs فيلا.brs"]);
  expect(screen.getByText("project p1")).toBeTruthy();
  pending.push("/home/u/برج.brs");
  await act(async () => { fake.emit("brs-open", null); await new Promise((r) => setTimeout(r, 0)); });
  expect(opened[1]).toBe("/home/u/برج.brs برج.brs");
  expect(screen.getAllByRole("tab").map((t) => t.textContent)).toEqual(["الرئيسية", "فيلا✕", "برج✕"]);
});

it("the window closes only after the last save was answered; a refused save keeps it open and says why", async () => {
  let fail = true;
  const flush = vi.fn(async () => {
    if (fail) throw "تعذّرت الكتابة: No space left on device";
  });
  await act(async () => void render(<><Shell projects={projects(flush)} /><DialogHost /></>));
  expect(closeHandler).not.toBeNull();
  let answer!: Promise<boolean> | boolean;
  await act(async () => { answer = closeHandler!(); await new Promise((r) => setTimeout(r, 150)); });
  expect(screen.getByRole("dialog").textContent).toContain("No space left on device");
  await act(async () => screen.getByRole("button", { name: "حسناً" }).click());
  await expect(answer).resolves.toBe(false);
  fail = false;
  await act(async () => { answer = closeHandler!(); await new Promise((r) => setTimeout(r, 150)); });
  await expect(answer).resolves.toBe(true);
  expect(flush).toHaveBeenCalledTimes(2);
});
