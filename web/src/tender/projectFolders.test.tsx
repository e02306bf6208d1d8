// @vitest-environment jsdom
import { act, cleanup, renderHook, waitFor } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import { current, load, resetForTests } from "../data/store";
import { emptyCompany, memoryBackend, project } from "../data/testing";
import type { FolderListing } from "../shell/api";
import { cachedListing, folderLinkOf, linkFolder, openFolder, setFolderDepsForTests, subscribeFolders, useProjectFolder } from "./projectFolders";

const ID = "0123456789abcdef0123456789abcdef";

function listing(id: string, files = 1): FolderListing {
  return {
    id,
    name: "مناقصة البرج",
    display: "/home/u/مناقصة البرج",
    files: Array.from({ length: files }, (_, i) => ({ path: `/home/u/t/${i}.pdf`, rel: `${i}.pdf`, name: `${i}.pdf`, size: 10, modified: null })),
  } as FolderListing;
}

beforeEach(async () => {
  resetForTests();
  await load(memoryBackend(emptyCompany({ projects: [project("p1", []), project("p2", [], { folder: { id: ID, name: "old", linkedAt: "2026-01-01T00:00:00.000Z" } })] })));
});
afterEach(() => {
  cleanup();
  setFolderDepsForTests(null);
});

describe("linkFolder and openFolder", () => {
  it("linking saves the record in the project, caches the listing and tells the listeners", async () => {
    const folderLink = vi.fn(async () => listing(ID));
    setFolderDepsForTests({ folderLink, now: () => new Date("2026-12-31T10:00:00Z") });
    const heard = vi.fn();
    subscribeFolders(heard);

    expect(await linkFolder({ id: "p1" })).toEqual(listing(ID));
    expect(folderLinkOf(current().projects.find((p) => p.id === "p1"))).toEqual({ id: ID, name: "مناقصة البرج", linkedAt: "2026-12-31T10:00:00.000Z" });
    expect(cachedListing(ID)).toEqual(listing(ID));
    expect(heard).toHaveBeenCalledTimes(1);
  });

  it("a cancelled dialog answers null and changes nothing", async () => {
    setFolderDepsForTests({ folderLink: async () => null });
    const before = current();
    expect(await linkFolder({ id: "p1" })).toBeNull();
    expect(current()).toBe(before);
  });

  it("open answers the cached listing unless forced", async () => {
    const folderOpen = vi.fn(async (id: string) => listing(id, folderOpen.mock.calls.length));
    setFolderDepsForTests({ folderOpen });
    expect((await openFolder(ID)).files).toHaveLength(1);
    expect((await openFolder(ID)).files).toHaveLength(1);
    expect(folderOpen).toHaveBeenCalledTimes(1);
    expect((await openFolder(ID, true)).files).toHaveLength(2);
    expect(folderOpen).toHaveBeenCalledTimes(2);
  });

  it("a failed open keeps nothing in the cache and passes the failure on", async () => {
    setFolderDepsForTests({ folderOpen: async () => Promise.reject({ code: "folder_missing", message: "لم يُعثر على مجلد المشروع" }) });
    await expect(openFolder(ID)).rejects.toMatchObject({ code: "folder_missing" });
    expect(cachedListing(ID)).toBeUndefined();
  });

  it("link records that are not objects or lack an id are no link", () => {
    for (const folder of [undefined, null, "x", 5, {}, { id: "" }, { id: 7 }]) expect(folderLinkOf(project("p", [], { folder }))).toBeNull();
    expect(folderLinkOf(project("p", [], { folder: { id: ID } }))).toEqual({ id: ID, name: "", linkedAt: "" });
  });
});

describe("useProjectFolder", () => {
  it("no link, then loading, then ready; rescan reloads", async () => {
    let calls = 0;
    setFolderDepsForTests({ folderOpen: async (id) => listing(id, ++calls) });
    const none = renderHook(() => useProjectFolder("p1"));
    expect(none.result.current.state).toEqual({ kind: "none" });

    const linked = renderHook(() => useProjectFolder("p2"));
    expect(linked.result.current.state.kind).toBe("loading");
    await waitFor(() => expect(linked.result.current.state.kind).toBe("ready"));
    await act(() => linked.result.current.rescan());
    const s = linked.result.current.state;
    expect(s.kind === "ready" && s.listing.files.length).toBe(2);
  });

  it("a failure becomes the error state with its code, or a default code", async () => {
    setFolderDepsForTests({ folderOpen: async () => Promise.reject({ code: "folder_missing", message: "نُقل" }) });
    const a = renderHook(() => useProjectFolder("p2"));
    await waitFor(() => expect(a.result.current.state).toMatchObject({ kind: "error", code: "folder_missing" }));

    setFolderDepsForTests({ folderOpen: async () => Promise.reject(new Error("boom")) });
    const b = renderHook(() => useProjectFolder("p2"));
    await waitFor(() => expect(b.result.current.state.kind).toBe("error"));
    const s = b.result.current.state;
    expect(s.kind === "error" && s.code.length > 0).toBe(true);
  });

  it("link answers null without a project, and links the current one", async () => {
    setFolderDepsForTests({ folderLink: async () => listing("f".repeat(32)) });
    const missing = renderHook(() => useProjectFolder("nope"));
    expect(await missing.result.current.link()).toBeNull();

    const p1 = renderHook(() => useProjectFolder("p1"));
    await act(async () => {
      await p1.result.current.link();
    });
    await waitFor(() => expect(p1.result.current.state.kind).toBe("ready"));
  });
});
