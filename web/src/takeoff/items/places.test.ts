import { describe, expect, it } from "vitest";
import type { Places } from "../document";
import { addBuilding, buildingsOf, currentPlace, floorsFor, setPlace } from "./places";

const empty: Places = { bldgs: [], cur: null, folded: [] };

describe("the building and floor structure", () => {
  it("adds a building once, makes it current and keeps a floor of its own name", () => {
    let p = addBuilding(empty, " فيلا ");
    p = addBuilding(p, "فيلا");
    expect(buildingsOf(p)).toEqual([{ name: "فيلا", floors: [] }]);
    p = setPlace(p, "فيلا", "أرضي");
    expect(currentPlace(p)).toEqual({ b: "فيلا", f: "أرضي" });
    p = setPlace(p, "فيلا", "ميزانين");
    expect(buildingsOf(p)[0]!.floors).toEqual(["ميزانين"]);
    expect(floorsFor(p, "فيلا").slice(-2)).toEqual(["ملحق علوي", "ميزانين"]);
  });

  it("reads older and broken entries as far as they go", () => {
    expect(buildingsOf({ ...empty, bldgs: ["ملحق", { name: "فيلا", floors: ["أول", 3] }, { name: "" }, 7, "ملحق"] })).toEqual([
      { name: "ملحق", floors: [] }, { name: "فيلا", floors: ["أول"] },
    ]);
    expect(currentPlace({ ...empty, cur: { b: 1, f: "أول" } })).toEqual({ b: "", f: "أول" });
  });
});
