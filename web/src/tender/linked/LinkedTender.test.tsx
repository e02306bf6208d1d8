// @vitest-environment jsdom
import { cleanup, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { loadTender, saveTender } from "../store";
import { forgetForTests } from "./analysis";
import { LinkedTender } from "./LinkedTender";

const V2 = ["م,الوصف,الوحدة,الكمية", "1,أعمال الخرسانة,,", "1.1,خرسانة مسلحة للقواعد,m3,40", "1.2,خرسانة مسلحة للأعمدة,m3,12"].join("\n");
const V3 = ["م,الوصف,الوحدة,الكمية", "1,أعمال الخرسانة,,", "1.2,خرسانة مسلحة للأعمدة,m3,12", "1.1,خرسانة مسلحة للقواعد,m3,44", "1.3,خرسانة الأسقف,m3,80"].join("\n");
const file = (rel: string, mtime: number) => ({ path: `/f/${rel}`, name: rel, rel, size: 10, mtime });

beforeEach(() => { forgetForTests(); localStorage.clear(); });
afterEach(cleanup);

describe("the tender of the linked folder", () => {
  it("builds the tender from the folder, then updates it from a new version keeping the user's decisions", async () => {
    const data = new Map<string, string>();
    const contents: Record<string, string> = { "BOQ rev2.csv": V2 };
    const deps = {
      readBytes: vi.fn(async (f: { rel?: string }) => new TextEncoder().encode(contents[f.rel!])),
      store: { load: async (k: string) => data.get(k) ?? null, save: async (k: string, json: string) => (data.set(k, json), null) },
    };
    const go = vi.fn();
    const first = render(<LinkedTender projectId="p1" folderId="p1" files={[file("BOQ rev2.csv", 1)]} deps={deps} go={go} />);
    fireEvent.click(await screen.findByRole("button", { name: "وزّعه على المقاولين" }));
    await waitFor(() => expect(go).toHaveBeenCalledWith({ page: "tender-split", projectId: "p1" }));
    let doc = (await loadTender(deps.store, "p1"))!;
    expect(doc.rows.map((r) => r.code)).toEqual(["1.1", "1.2"]);
    const footing = String(doc.rows[0].id);
    doc = await saveTender(deps.store, "p1", { ...doc, assign: { ...doc.assign, [footing]: { trade: "pile", src: "user", conf: "manual" } }, parties: { "t:pile": ["c9"] } });
    const ref = doc.rows[0].ref;
    first.unmount();

    // The client sends rev3 beside rev2: rev3 is taken and the decisions move to its rows.
    // Opening again with the folder unchanged reads nothing.
    const reads = deps.readBytes.mock.calls.length;
    const again = render(<LinkedTender projectId="p1" folderId="p1" files={[file("BOQ rev2.csv", 1)]} deps={deps} go={go} />);
    expect(await screen.findByText(/التوزيع جارٍ/)).toBeTruthy();
    expect(deps.readBytes.mock.calls.length).toBe(reads);
    again.unmount();

    contents["BOQ rev3.csv"] = V3;
    render(<LinkedTender projectId="p1" folderId="p1" files={[file("BOQ rev2.csv", 1), file("BOQ rev3.csv", 2)]} deps={deps} go={go} />);
    expect(await screen.findByText("أُخذ أحدث نسخة من الجدول: «BOQ rev3.csv».")).toBeTruthy();
    expect(screen.getByText(/التوزيع جارٍ: بندان/)).toBeTruthy();
    // A decision saved elsewhere (the split screen) after this screen opened is part of the update.
    const stored = (await loadTender(deps.store, "p1"))!;
    const column = String(stored.rows.find((r) => r.code === "1.2")!.id);
    await saveTender(deps.store, "p1", { ...stored, assign: { ...stored.assign, [column]: { trade: "steel", src: "user", conf: "manual" } } });
    fireEvent.click(screen.getByRole("button", { name: "حدّث من المجلد" }));
    await screen.findByText(/حُدّث التوزيع/);
    const after = (await loadTender(deps.store, "p1"))!;
    expect(after.sources.map((s) => s.name)).toEqual(["BOQ rev3.csv"]);
    const newFooting = after.rows.find((r) => r.code === "1.1")!;
    expect(newFooting.ref).toBe(ref);
    expect(newFooting.qty).toBe(44);
    expect(after.assign[String(newFooting.id)]).toMatchObject({ trade: "pile", src: "user" });
    expect(after.parties).toEqual({ "t:pile": ["c9"] });
    expect(after.rows.map((r) => r.code)).toEqual(["1.2", "1.1", "1.3"]);
    expect(after.assign[String(after.rows[0].id)]).toMatchObject({ trade: "steel", src: "user" });
  });
});
