// @vitest-environment jsdom
import { cleanup, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { current, load, resetForTests } from "../data/store";
import { emptyCompany, memoryBackend, project } from "../data/testing";
import type { FolderListing } from "../shell/api";
import { folderLinkOf, setFolderDepsForTests } from "./projectFolders";
import { TenderImport } from "./TenderImport";
import { useProjectFolder } from "./projectFolders";

const ID = "0123456789abcdef0123456789abcdef";
const entry = (rel: string, size = 10) => ({ path: `/home/u/t/${rel}`, rel, name: rel.split("/").pop()!, size, modified: null });
const listing = (files = [entry("BOQ.csv"), entry("specs/مواصفات عامة.pdf"), entry("A-101.pdf"), entry("site.jpg"), entry("prices.xlsx")]): FolderListing =>
  ({ id: ID, name: "مناقصة البرج", display: "/home/u/t", files }) as unknown as FolderListing;

const screenDeps = () => ({
  pickFiles: vi.fn(async () => []),
  useFolder: () => null,
  useLink: useProjectFolder,
  readBytes: vi.fn(async () => new Uint8Array()),
  store: { load: vi.fn(async () => null), save: vi.fn(async () => null) },
});

beforeEach(async () => {
  resetForTests();
  await load(memoryBackend(emptyCompany({ projects: [project("p1", [])] })));
});
afterEach(() => {
  cleanup();
  setFolderDepsForTests(null);
  resetForTests();
});

describe("the project folder on the import screen", () => {
  it("links a folder to the project, tells its files by kind, and rescans or relinks it", async () => {
    const folderLink = vi.fn(async () => listing());
    const folderOpen = vi.fn(async () => listing([entry("BOQ.csv"), entry("BOQ rev2.csv")]));
    setFolderDepsForTests({ folderLink, folderOpen, now: () => new Date("2026-12-31T10:00:00Z") });
    render(<TenderImport route={{ page: "tender", projectId: "p1" }} go={() => {}} deps={screenDeps()} />);
    const panel = screen.getByTestId("project-files");
    expect(panel.textContent).toContain("لم يُربط مجلد بهذا المشروع");

    fireEvent.click(screen.getByRole("button", { name: "اربط مجلد المشروع" }));
    await waitFor(() => expect(screen.getByTestId("folder-counts")).toBeTruthy());
    expect(folderLinkOf(current().projects[0])).toEqual({ id: ID, name: "مناقصة البرج", linkedAt: "2026-12-31T10:00:00.000Z" });
    expect(screen.getByText("مناقصة البرج").getAttribute("title")).toBe("/home/u/t");
    expect([...screen.getByTestId("folder-counts").querySelectorAll("li")].map((li) => li.textContent))
      .toEqual(["جدول كميات: 1", "جداول بيانات: 1", "مواصفات: 1", "صور: 1", "ملفات أخرى: 1"]);

    fireEvent.click(screen.getByRole("button", { name: "اقرأ من جديد" }));
    await waitFor(() => expect(screen.getByTestId("folder-counts").textContent).toBe("جدول كميات: 2"));
    expect(folderOpen).toHaveBeenCalledWith(ID);

    fireEvent.click(screen.getByRole("button", { name: "تغيير" }));
    await waitFor(() => expect(folderLink).toHaveBeenCalledTimes(2));
  });

  it("shows a folder that can no longer be opened with its message, and offers to link again", async () => {
    await load(memoryBackend(emptyCompany({ projects: [project("p1", [], { folder: { id: ID, name: "old", linkedAt: "2026-01-01T00:00:00.000Z" } })] })));
    const gone = { code: "folder_missing", message: "لم يُعثر على مجلد المشروع: ربما نُقل أو حُذف أو لم يُزامن بعد. اربطه من جديد." };
    const folderOpen = vi.fn(async () => { throw gone; });
    const folderLink = vi.fn(async () => null);
    setFolderDepsForTests({ folderOpen, folderLink });
    render(<TenderImport route={{ page: "tender", projectId: "p1" }} go={() => {}} deps={screenDeps()} />);
    await waitFor(() => expect(screen.getByRole("alert").textContent).toBe(gone.message));
    fireEvent.click(screen.getByRole("button", { name: "اربط مجلد المشروع" }));
    await waitFor(() => expect(folderLink).toHaveBeenCalledTimes(1));
    // A cancelled dialog changes nothing.
    expect(folderLinkOf(current().projects[0])?.id).toBe(ID);
    expect(screen.getByRole("alert").textContent).toBe(gone.message);
  });
});
