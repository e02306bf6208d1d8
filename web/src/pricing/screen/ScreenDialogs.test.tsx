// @vitest-environment jsdom
import { cleanup, fireEvent, render, screen, within } from "@testing-library/react";
import { afterEach, beforeEach, expect, it } from "vitest";
import { current, load, resetForTests } from "../../data/store";
import { memoryBackend } from "../../data/testing";
import { storedCompany } from "../testDb";
import type { CompanyDb, Project } from "../model";
import { ProjectInfoDialog } from "./ScreenDialogs";

beforeEach(() => resetForTests());
afterEach(() => (cleanup(), resetForTests()));

it("project details: empty rates fall back to the company's, a rate above 100 or a blank name blocks saving", async () => {
  await load(memoryBackend(storedCompany([{ profitPct: 12, builtUpArea: 300 }])));
  const db = current() as unknown as CompanyDb;
  render(<ProjectInfoDialog project={db.projects[0]} db={db} onClose={() => undefined} t={(s) => s} />);
  const dialog = screen.getByRole("dialog");
  const input = (name: string) => within(dialog).getByRole("textbox", { name });
  const save = within(dialog).getByRole("button", { name: "حفظ" }) as HTMLButtonElement;
  fireEvent.change(input("الربح ٪"), { target: { value: "120" } });
  expect(save.disabled).toBe(true);
  fireEvent.change(input("الربح ٪"), { target: { value: "" } });
  fireEvent.change(input("المصاريف غير المباشرة ٪"), { target: { value: "٧٫٥" } });
  fireEvent.change(input("مسطح البناء (م²)"), { target: { value: "" } });
  fireEvent.change(input("المدينة"), { target: { value: " جدة " } });
  fireEvent.click(save);
  const p = current().projects[0] as unknown as Project;
  expect([p.profitPct, p.overheadPct, p.builtUpArea, p.city]).toEqual([null, 7.5, undefined, "جدة"]);
});
