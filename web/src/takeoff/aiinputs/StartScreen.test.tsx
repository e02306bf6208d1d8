// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from "vitest";
import { cleanup, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { api } from "../../shell/api";
import { focusPayload } from "./focus";
import { StartScreen, type AiChoice } from "./StartScreen";

afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
});

describe("AI take-off start screen", () => {
  it("hands over the picked drawings with the focus and city; images alone are an image input", async () => {
    vi.spyOn(api.recents, "list").mockResolvedValue([]);
    const added = vi.spyOn(api.recents, "add").mockResolvedValue();
    const pick = vi.spyOn(api, "pickFiles");
    const chosen: AiChoice[] = [];
    render(<StartScreen onChoose={(c) => chosen.push(c)} defaultCity="جدة" />);
    fireEvent.click(screen.getByLabelText("الإنارة"));
    fireEvent.change(screen.getByPlaceholderText(/سبوتات الإنارة بالعدد/), { target: { value: "السقف المشدود بالمتر" } });
    expect(screen.getByTestId("ai-note-count").textContent).toBe("20 / 1500");
    pick.mockResolvedValueOnce([{ path: "/p/plan.pdf", name: "plan.pdf" }, { path: "/p/notes.txt", name: "notes.txt" }]);
    fireEvent.click(screen.getByTestId("ai-tile-pdf"));
    await waitFor(() => expect(chosen).toHaveLength(1));
    expect(chosen[0]!.kind).toBe("pdf");
    expect(chosen[0]!.files.map((f) => f.name)).toEqual(["plan.pdf"]);
    expect(chosen[0]!.city).toBe("جدة");
    expect(focusPayload(chosen[0]!.focus)).toEqual({ categories: ["lighting"], note: "السقف المشدود بالمتر" });
    expect(added).toHaveBeenCalledWith({ path: "/p/plan.pdf", name: "plan.pdf" }, "ai");
    pick.mockResolvedValueOnce([{ path: "/p/a.jpg", name: "a.jpg" }]);
    fireEvent.click(screen.getByTestId("ai-tile-pdf"));
    await waitFor(() => expect(chosen).toHaveLength(2));
    expect(chosen[1]!.kind).toBe("image");
  });

  it("lists recent files with their size, searches past 12 of them and removes one without deleting it", async () => {
    const many = Array.from({ length: 13 }, (_, i) => ({ path: `/r/${i}.pdf`, name: `plan-${i}.pdf`, modified: Date.UTC(2026, 0, 2), size: 1024 * 1024 * 2.26 }));
    const list = vi.spyOn(api.recents, "list").mockResolvedValue(many);
    const remove = vi.spyOn(api.recents, "remove").mockResolvedValue();
    render(<StartScreen onChoose={() => undefined} />);
    expect(await screen.findByText("plan-12.pdf")).toBeTruthy();
    expect(screen.getAllByText(/2\.3 م\.ب/)).toHaveLength(13);
    fireEvent.change(screen.getByPlaceholderText("ابحث في الملفات"), { target: { value: "plan-1" } });
    expect(screen.getAllByRole("button", { name: /^plan-/ }).map((b) => b.textContent)).toEqual(["plan-1.pdf", "plan-10.pdf", "plan-11.pdf", "plan-12.pdf"]);
    list.mockResolvedValue(many.slice(1));
    fireEvent.click(screen.getAllByLabelText("أزل من القائمة (لا يُحذف الملف)")[0]!);
    await waitFor(() => expect(remove).toHaveBeenCalledWith("/r/1.pdf", "ai"));
  });
});
