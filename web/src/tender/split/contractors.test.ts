import { describe, expect, it } from "vitest";
import type { Party } from "../../data/model";
import { addParty, chooserOptions, newContractor, removeParty, setSend } from "./contractors";

const party = (id: string, name: string, kind: Party["kind"], divisions: string[] = []): Party => ({ id, name, kind, divisions });
const parties = [
  party("c1", "مؤسسة ياسر", "contractor", ["electrical"]),
  party("c2", "شركة البناء", "contractor", ["structural"]),
  party("c3", "أعمال الكهرباء", "contractor", ["electrical", "mechanical"]),
  party("s1", "مورد الكابلات", "supplier", ["electrical"]),
  party("k1", "العميل", "client"),
];

describe("contractors of a package", () => {
  it("offers contractors not yet chosen, those of the trade's division in a group of their own", () => {
    const g = chooserOptions(parties, ["c1"], "electrical");
    expect(g.division.map((p) => p.id)).toEqual(["c3"]);
    expect(g.others.map((p) => p.id)).toEqual(["c2"]);
    expect(chooserOptions(parties, [], undefined)).toEqual({ division: [], others: [parties[2], parties[1], parties[0]] });
  });

  it("makes a contractor from a typed name with the trade's division, nothing from a blank one", () => {
    const now = new Date("2026-12-31T10:00:00Z");
    expect(newContractor("  مقاولات   الخليج ", "finishes", () => "n1", now)).toEqual({
      id: "n1", kind: "contractor", name: "مقاولات الخليج", contactPerson: "", phone: "", email: "", city: "", notes: "",
      divisions: ["finishes"], createdAt: "2026-12-31T10:00:00.000Z",
    });
    expect(newContractor("   ", "finishes", () => "n1", now)).toBeNull();
  });

  it("adds and removes contractors per package without touching others, also for outside keys", () => {
    const a = addParty({ "t:elec": ["c1"] }, "__proto__", "c2");
    expect(Object.keys(a).sort()).toEqual(["__proto__", "t:elec"]);
    expect(addParty(a, "t:elec", "c1")["t:elec"]).toEqual(["c1"]);
    expect(removeParty(addParty(a, "t:elec", "c3"), "t:elec", "c1")["t:elec"]).toEqual(["c3"]);
    expect(setSend(["x"], "gen", true)).toEqual(["x", "gen"]);
    expect(setSend(["x", "gen"], "gen", false)).toEqual(["x"]);
  });
});
