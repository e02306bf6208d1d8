// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { TenderImport } from "./TenderImport";
import { loadTender } from "./store";

const CSV = "م,الوصف,الوحدة,الكمية\nA,Substructure,,\nA.1,Trench excavation,m3,50\nA.2,Backfill,m3,30\n";

afterEach(cleanup);

describe("tender import screen", () => {
  it("reads the picked bill, saves the tender and tells what was read", async () => {
    const data = new Map<string, string>();
    const deps = {
      pickFiles: vi.fn(async () => [{ path: "/x/boq.csv", name: "boq.csv" }]),
      useFolder: () => null,
      readBytes: vi.fn(async () => new TextEncoder().encode(CSV)),
      store: {
        load: vi.fn(async (k: string) => data.get(k) ?? null),
        save: vi.fn(async (k: string, json: string) => (data.set(k, json), null)),
      },
    };
    render(<TenderImport route={{ page: "tender", projectId: "p1" }} go={() => {}} deps={deps} />);
    fireEvent.click(screen.getByRole("button", { name: "اختر ملفات" }));
    await waitFor(() => expect(screen.getByTestId("tender-notice").textContent).toContain("بندان جديدان"));
    const saved = await loadTender(deps.store, "p1");
    expect(saved?.rows.map((r) => r.ref)).toEqual(["J-00001", "J-00002"]);
    fireEvent.click(screen.getAllByRole("radio")[1]);
    await waitFor(async () => expect((await loadTender(deps.store, "p1"))?.numbering).toBe("pomi"));
  });
});

describe("a bill handed over with the screen", () => {
  it("is read at once, and not again when the same route is shown again (its tab reopened, back)", async () => {
    const readBytes = vi.fn(async () => new TextEncoder().encode(CSV));
    const deps = { pickFiles: vi.fn(async () => []), useFolder: () => null, readBytes, store: { load: vi.fn(async () => null), save: vi.fn(async () => null) } };
    const route = { page: "tender", projectId: "p1", file: { path: "/x/handed.csv", name: "handed.csv" } };
    const first = render(<TenderImport route={route} go={() => {}} deps={deps} />);
    await waitFor(() => expect(screen.getByTestId("tender-notice").textContent).toContain("بندان جديدان"));
    first.unmount();
    const loads = deps.store.load.mock.calls.length;
    // A reading starts by loading the tender, at once when the screen is shown.
    await act(async () => { render(<TenderImport route={route} go={() => {}} deps={deps} />); });
    expect(screen.getByRole("button", { name: "اختر ملفات" })).toBeTruthy();
    expect(deps.store.load.mock.calls.length).toBe(loads);
    expect(readBytes).toHaveBeenCalledTimes(1);
  });
});

describe("bills of the linked folder", () => {
  it("lists the folder's bills first and reads the ticked ones", async () => {
    const readBytes = vi.fn(async () => new TextEncoder().encode(CSV));
    const deps = {
      pickFiles: vi.fn(async () => []),
      useFolder: () => [
        { path: "/f/photo.jpg", name: "photo.jpg", rel: "photo.jpg" },
        { path: "/f/prices.xlsx", name: "prices.xlsx", rel: "prices.xlsx" },
        { path: "/f/BOQ.csv", name: "BOQ.csv", rel: "BOQ.csv" },
        { path: "/f/T - RFQ - 2026-01-01/P-01.xlsx", name: "P-01.xlsx", rel: "T - RFQ - 2026-01-01/P-01.xlsx" },
      ],
      readBytes,
      store: { load: vi.fn(async () => null), save: vi.fn(async () => null) },
    };
    render(<TenderImport route={{ page: "tender", projectId: "p1" }} go={() => {}} deps={deps} />);
    expect(screen.getAllByRole("checkbox").map((c) => c.parentElement?.textContent)).toEqual(["BOQ.csv", "prices.xlsx"]);
    fireEvent.click(screen.getAllByRole("checkbox")[0]);
    fireEvent.click(screen.getByRole("button", { name: "اقرأ المحدد (1)" }));
    await waitFor(() => expect(deps.store.save).toHaveBeenCalled());
    expect(readBytes).toHaveBeenCalledWith({ path: "/f/BOQ.csv", name: "BOQ.csv", rel: "BOQ.csv" });
  });
});

describe("the columns of a sheet", () => {
  it("can be chosen by the user, and the bill is read again with them", async () => {
    // The quantity sits under a header the guess does not take for one.
    const bill = "م,الوصف,الوحدة,المطلوب\n1,حفر أساسات,م3,120\n2,ردم وتسوية,م3,80\n";
    const data = new Map<string, string>();
    const deps = {
      pickFiles: vi.fn(async () => [{ path: "/x/b.csv", name: "b.csv" }]),
      useFolder: () => null,
      readBytes: vi.fn(async () => new TextEncoder().encode(bill)),
      store: { load: vi.fn(async (k: string) => data.get(k) ?? null), save: vi.fn(async (k: string, json: string) => (data.set(k, json), null)) },
    };
    render(<TenderImport route={{ page: "tender", projectId: "p1" }} go={() => {}} deps={deps} />);
    fireEvent.click(screen.getByRole("button", { name: "اختر ملفات" }));
    await waitFor(() => expect(screen.getByTestId("tender-notice")).toBeTruthy());
    const qty = screen.getByRole("combobox", { name: /الكمية/ });
    expect((qty as HTMLSelectElement).value).not.toBe("3");
    fireEvent.change(qty, { target: { value: "3" } });
    await waitFor(async () => expect((await loadTender(deps.store, "p1"))?.rows.map((r) => r.qty)).toEqual([120, 80]));
    expect((qty as HTMLSelectElement).value).toBe("3");
  });
});
