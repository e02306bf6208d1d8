// @vitest-environment jsdom
import { cleanup, fireEvent, render, screen, within } from "@testing-library/react";
import { useState } from "react";
import { afterEach, describe, expect, it } from "vitest";
import { resetDiscipline } from "./active";
import { CatalogueBar, type CatalogueChoice } from "./CatalogueBar";
import { DISC_KEY } from "./catalogue";

afterEach(() => {
  cleanup();
  localStorage.clear();
  resetDiscipline();
});

function Host({ seen }: { seen: (CatalogueChoice | null)[] }) {
  const [choice, setChoice] = useState<CatalogueChoice | null>(null);
  return <CatalogueBar active={choice} onChange={(c) => { seen.push(c); setChoice(c); }} />;
}

describe("the catalogue row of the tool bar", () => {
  it("shows the discipline's elements, keeps the discipline, offers the others' elements but the own-ribbon ones, and takes the parameter of a second quantity", () => {
    const seen: (CatalogueChoice | null)[] = [];
    render(<Host seen={seen} />);
    const bar = screen.getByTestId("tk-catalogue");
    expect(within(bar).getByRole("button", { name: "أبواب" })).toBeTruthy();
    const other = screen.getByTestId("tk-other-elements");
    const groups = [...other.querySelectorAll("optgroup")].map((g) => g.label);
    expect(groups).toEqual(["إنشائي", "كهرباء", "تكييف", "حريق", "صحي"]);

    fireEvent.click(within(bar).getByRole("button", { name: "أبواب" }));
    expect(seen.at(-1)?.element.id).toBe("door");
    expect(within(bar).getByRole("button", { name: "أبواب" }).getAttribute("aria-pressed")).toBe("true");
    fireEvent.change(within(bar).getByLabelText("البند الجاهز"), { target: { value: "1" } });
    expect(seen.at(-1)?.chosen?.code).toBe("D2");
    fireEvent.click(within(bar).getByRole("button", { name: "أبواب" }));
    expect(seen.at(-1)).toBeNull();

    fireEvent.change(within(bar).getByRole("combobox", { name: /القسم/ }), { target: { value: "elec" } });
    expect(localStorage.getItem(DISC_KEY)).toBe("elec");
    expect(within(bar).queryByRole("button", { name: "أبواب" })).toBeNull();
    fireEvent.change(other, { target: { value: "door" } });
    expect(seen.at(-1)?.element.id).toBe("door");
    expect(screen.queryByTestId("tk-second-bill")).toBeNull();
    fireEvent.click(within(bar).getByRole("button", { name: "نقاط كهرباء" }));
    const param = screen.getByTestId("tk-second-bill");
    fireEvent.change(param, { target: { value: "12" } });
    expect([seen.at(-1)?.element.id, seen.at(-1)?.second]).toEqual(["light", 12]);
    fireEvent.change(param, { target: { value: "-3" } });
    expect(seen.at(-1)?.second).toBeNull();
  });
});
