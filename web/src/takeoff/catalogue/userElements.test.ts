import { describe, expect, it } from "vitest";
import { readUserElements, removeUserElement, saveUserElement, type UserElement } from "./userElements";

describe("the user's own elements", () => {
  it("reads only well-formed stored entries", () => {
    const stored = JSON.stringify([
      { id: "u1", disc: "elec", name: " كشاف ", mode: "pt", desc: "كشاف LED" },
      { id: "u2", disc: "nope", name: "x", mode: "pt" },
      { id: "u3", disc: "arch", name: "y", mode: "fly" },
      { id: 4, disc: "arch", name: "z", mode: "area" },
      null,
    ]);
    expect(readUserElements(stored)).toEqual([{ id: "u1", disc: "elec", name: "كشاف", mode: "pt", desc: "كشاف LED" }]);
    expect(readUserElements("{bad")).toEqual([]);
    expect(readUserElements('{"a":1}')).toEqual([]);
  });

  it("saving replaces one of the same name and says where it shows; removing asks first", () => {
    const a: UserElement = { id: "u1", disc: "elec", name: "كشاف", mode: "pt" };
    const saved = saveUserElement([a], { ...a, id: "u2", desc: "جديد" });
    expect(saved.list).toEqual([{ id: "u2", disc: "elec", name: "كشاف", mode: "pt", desc: "جديد" }]);
    expect(saved.notice).toBe("حُفظ «كشاف» في عناصر كهرباء، ويظهر في الشريط في كل المشاريع.");
    const removed = removeUserElement(saved.list, "u2");
    expect(removed?.list).toEqual([]);
    expect(removed?.question).toBe("حذف «كشاف» من عناصر كهرباء؟ البنود المرسومة به تبقى كما هي.");
    expect(removeUserElement(saved.list, "none")).toBeNull();
  });
});
