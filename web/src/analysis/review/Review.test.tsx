// @vitest-environment jsdom
import { cleanup, fireEvent, render, screen, within } from "@testing-library/react";
import { afterEach, beforeEach, expect, it, vi } from "vitest";
import { current, load, resetForTests } from "../../data/store";
import { memoryBackend } from "../../data/testing";
import { parseManifest } from "../model/manifest";
import { provideDrawingReview } from "./accept";
import { Review } from "./Review";

const settings = { companyName: "ش", city: "الرياض", currency: "ر.س", vatPct: 15, overheadPct: 5, contingencyPct: 2, profitPct: 0, staleDays: 90 };
const project = { id: "p1", name: "فيلا", overheadPct: null, contingencyPct: null, profitPct: null, lines: [] };
beforeEach(async () => {
  resetForTests();
  localStorage.clear();
  await load(memoryBackend({ version: 1, settings, parties: [], items: [], prices: [], projects: [project] }));
});
afterEach(() => { cleanup(); resetForTests(); });

const zoned = parseManifest({
  id: "an7", zone_name: "الصالة", room: { area: 30, perimeter: 22, height: 3 },
  items: [
    { key: "f", zone: "الصالة", proposed: { description: "أرضيات بورسلين", unit: "م²" } },
    { key: "d", zone: "الصالة", proposed: { description: "باب خشب 900×2100", unit: "عدد", qty: 2 } },
  ],
});

it("the room table seeds the zone from the reading and fills its finishes into the rows", () => {
  render(<Review result={zoned} files={["a.pdf"]} kind="pdf" projectId="p1" />);
  const table = screen.getByTestId("an-room-table");
  expect((within(table).getByLabelText("الصالة المساحة (م²)") as HTMLInputElement).value).toBe("30");
  // doors 2 x 0.9 m taken off the skirting
  expect((within(table).getByLabelText("الصالة عرض الأبواب (م)") as HTMLInputElement).value).toBe("1.8");
  expect(table.textContent).toContain("وزرة 20.2 م.ط");
  fireEvent.change(within(table).getByLabelText("الصالة الارتفاع (م)"), { target: { value: "٣٫٢" } });
  fireEvent.blur(within(table).getByLabelText("الصالة الارتفاع (م)"));
  expect((within(table).getByLabelText("الصالة الارتفاع (م)") as HTMLInputElement).value).toBe("3.20");
  fireEvent.click(screen.getByTestId("an-room-apply"));
  const rows = screen.getByTestId("an-review-table");
  const qtyOf = (key: string) => (rows.querySelector(`tr[data-key="${key}"] input[aria-label="الكمية"]`) as HTMLInputElement).value;
  expect(qtyOf("f")).toBe("30");
  // walls: 22 x 3.2 - 2 x 0.9 x 2.1 = 66.62 m²
  expect(qtyOf("rm-الصالة-walls")).toBe("66.62");
  expect(screen.getByRole("status").textContent).toMatch(/^مُلئت 5 كمية/);
});

it("a bill accepted twice into the same project does not duplicate its lines; merged rows can be undone", () => {
  const bill = parseManifest({ id: "b1", items: [
    { key: "1", proposed: { description: "حفر", unit: "م³", qty: 10 } }, { key: "2", proposed: { description: "ردم", unit: "م³", qty: 4 } },
  ] });
  const accepted = vi.fn();
  const first = render(<Review result={bill} files={["جدول.xlsx"]} kind="boq" projectId="p1" onAccepted={accepted} />);
  fireEvent.click(screen.getByTestId("an-accept"));
  expect(current().projects[0]!.lines.map((l) => l.description)).toEqual(["حفر", "ردم"]);
  first.unmount();
  render(<Review result={bill} files={["جدول.xlsx"]} kind="boq" projectId="p1" onAccepted={accepted} />);
  fireEvent.click(screen.getByText("حدد الكل للدمج أو الحذف"));
  fireEvent.click(screen.getByText("ادمج"));
  expect(screen.getByTestId("an-review-table").querySelectorAll("tbody tr")).toHaveLength(1);
  fireEvent.click(screen.getByText("تراجع"));
  expect(screen.getByTestId("an-review-table").querySelectorAll("tbody tr")).toHaveLength(2);
  fireEvent.click(screen.getByTestId("an-accept"));
  expect(current().projects[0]!.lines).toHaveLength(2);
  expect(screen.getByTestId("an-note").textContent).toBe("أُضيف 0 بند إلى المشروع.");
  expect(accepted).toHaveBeenCalledWith("p1");
  expect((current().projects[0] as { lastAnalysis?: { id: string; kind: string } }).lastAnalysis).toMatchObject({ id: "b1", kind: "boq" });
});

it("accepting into a new project names it after the file and the date", () => {
  render(<Review result={zoned} files={["مسقط الصالة.pdf"]} kind="pdf" projectId={null} />);
  fireEvent.click(screen.getByTestId("an-accept"));
  const made = current().projects.find((p) => p.id !== "p1")!;
  expect(made.name).toMatch(/^مشروع من مسقط الصالة — \d{4}-\d{2}-\d{2}$/);
  expect(made).toMatchObject({ city: "الرياض", status: "draft", overheadPct: 5, notes: "أُنشئ من تحليل: مسقط الصالة.pdf" });
  expect(made.lines.map((l) => l.description)).toEqual(["أرضيات بورسلين", "باب خشب 900×2100"]);
});

it("the marked rows go to the annotated drawing builder once it is registered", async () => {
  const save = vi.fn(async () => "/tmp/مراجعة.pdf");
  provideDrawingReview(save);
  const marked = parseManifest({ items: [
    { key: "m", proposed: { description: "مغسلة", unit: "عدد", qty: 2, marks: [{ page: 1, kind: "box", points: [[0.1, 0.1], [0.2, 0.2]] }] } },
    { key: "n", proposed: { description: "بلا علامة", unit: "عدد", qty: 1 } },
  ] });
  const pdf = new Uint8Array([37, 80, 68, 70]);
  render(<Review result={marked} files={["a.pdf"]} kind="pdf" projectId="p1" drawing={{ pdf: async () => pdf, pageMm: () => ({ w: 420, h: 297 }), title: "a.pdf" }} />);
  fireEvent.click(screen.getByText("راجعها على المخطط (1)"));
  expect(await screen.findByText("حُفظ «/tmp/مراجعة.pdf».")).toBeTruthy();
  const [bytes, items, title] = save.mock.calls[0] as unknown as [Uint8Array, { n: number; desc: string; marks: { page: number; boxes: number[][] }[] }[], string];
  expect([bytes, title]).toEqual([pdf, "a.pdf"]);
  expect(items.map((i) => [i.n, i.desc, i.marks[0]!.page, i.marks[0]!.boxes.length])).toEqual([[1, "مغسلة", 1, 1]]);
  expect(items[0]!.marks[0]!.boxes[0]![0]).toBeCloseTo(0.1 * 420 * 72 / 25.4, 6);
});
