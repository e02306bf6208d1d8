import { describe, expect, it } from "vitest";
import { HOME, back, closeTab, initialNav, navigate, projectOf, resolveRoute, routeKey, stepTab, tabClick, type NavState } from "./routes";

const go = (s: NavState, ...routes: Array<Record<string, unknown> & { page: string }>) =>
  routes.reduce((acc, r) => navigate(acc, resolveRoute(acc, r, () => "quantities")), s);

describe("navigation", () => {
  it("after 31 navigations the history holds the last 30 routes", () => {
    let s = initialNav();
    for (let i = 1; i <= 31; i++) s = go(s, { page: "catalog", q: String(i) });
    expect(s.history.length).toBe(30);
    expect(s.history[0]).toEqual({ page: "catalog", q: "1" });
    expect(s.history[29]).toEqual({ page: "catalog", q: "30" });
  });

  it("the same route is not pushed twice; a project route's line does not count", () => {
    let s = go(initialNav(), { page: "project", id: "p1", view: "pricing" }, { page: "project", id: "p1", view: "pricing", line: "l7" });
    expect(s.history).toEqual([]);
    s = go(s, { page: "projects" });
    expect(s.history.map(routeKey)).toEqual([routeKey({ page: "project", id: "p1", view: "pricing" })]);
  });

  it("moving to another project clears the history and opens its tab with its default stage", () => {
    let s = go(initialNav(), { page: "projects" }, { page: "project", id: "a" });
    expect(s.route).toEqual({ page: "project", id: "a", view: "quantities" });
    s = go(s, { page: "catalog" }, { page: "project", id: "b" });
    expect(s.history).toEqual([]);
    expect(s.tabs).toEqual(["a", "b"]);
    expect(s.current).toBe("b");
  });

  it("a take-off route takes the current project, or becomes home without one", () => {
    expect(resolveRoute(initialNav(), { page: "takeoff" }, () => "x")).toBe(HOME);
    const s = go(initialNav(), { page: "project", id: "a" });
    expect(resolveRoute(s, { page: "takeoff", drawing: "k" }, () => "x")).toEqual({ page: "takeoff", drawing: "k", projectId: "a" });
  });

  it("a project's tender screens, files and bill import belong to its tab; the same pages opened without a project do not", () => {
    for (const page of ["tender", "tender-split", "project-files", "import"]) {
      expect(projectOf({ page, projectId: "a" })).toBe("a");
      expect(projectOf({ page })).toBeNull();
    }
    // Opened from the palette, the bill import makes its own project rather than taking the shown one.
    const s = go(initialNav(), { page: "project", id: "a" });
    expect(resolveRoute(s, { page: "import" }, () => "x")).toEqual({ page: "import" });
    const split = go(s, { page: "tender-split", projectId: "a" });
    expect([split.current, split.history.length]).toEqual(["a", 1]);
  });

  it("back pops the last route; an empty history stays", () => {
    let s = go(initialNav(), { page: "projects" }, { page: "catalog" });
    s = back(s);
    expect(s.route).toEqual({ page: "projects" });
    s = back(back(s));
    expect(s.route).toEqual(HOME);
    expect(back(s)).toBe(s);
  });
});

describe("tabs", () => {
  const three = () => go(initialNav(), { page: "project", id: "a" }, { page: "project", id: "b", view: "pricing" },
    { page: "project", id: "c" });

  it("Ctrl+Tab steps through home and the tabs, wrapping round, to each tab's last route", () => {
    const s = three();
    expect(stepTab(s, 1)).toEqual(HOME);
    expect(stepTab(s, -1)).toEqual({ page: "project", id: "b", view: "pricing" });
    const home = go(s, HOME);
    expect(stepTab(home, 1)).toEqual({ page: "project", id: "a", view: "quantities" });
    expect(stepTab(home, -1)).toEqual({ page: "project", id: "c", view: "quantities" });
  });

  it("a click on another tab reopens its last route; on the shown tab it leads from the project's other pages to its page's last stage", () => {
    const split = { page: "tender-split", projectId: "b", step: 3 };
    const s = go(three(), { page: "project", id: "b", view: "quote" }, { page: "project-files", projectId: "b" }, split);
    const cases: Array<[string, NavState, string, Record<string, unknown>]> = [
      ["another tab", s, "a", { page: "project", id: "a", view: "quantities" }],
      ["the shown tab on its tender screen", s, "b", { page: "project", id: "b", view: "quote" }],
      ["the shown tab on its page", go(s, { page: "project", id: "b", view: "pricing" }), "b", { page: "project", id: "b", view: "pricing" }],
      ["the shown tab on the take-off, its page never seen", go(initialNav(), { page: "takeoff", projectId: "d" }), "d", { page: "project", id: "d" }],
      // The welcome flow's page asked once to start a take-off; the tab does not ask it again.
      ["the shown tab on the take-off its page started", go(initialNav(), { page: "project", id: "d", view: "qty", add: true }, { page: "takeoff", projectId: "d" }), "d", { page: "project", id: "d", view: "qty" }],
      ["the tab from home", go(s, HOME), "b", split],
      ["the tab from another tab", go(s, { page: "project", id: "c" }), "b", split],
    ];
    for (const [what, state, id, want] of cases) expect(tabClick(state, id), what).toEqual(want);
    // Back to an earlier stage counts as the last seen; a closed tab forgets it.
    const backed = back(go(s, { page: "project", id: "b", view: "pricing" }, { page: "catalog" }));
    expect(tabClick(go(backed, split), "b")).toEqual({ page: "project", id: "b", view: "pricing" });
    expect(closeTab(s, "b").lastPage.b).toBeUndefined();
  });

  it("closing the current tab shows the tab now at its place, else the last, else home", () => {
    let s = go(three(), { page: "project", id: "b" });
    s = closeTab(s, "b");
    expect([s.current, s.tabs]).toEqual(["c", ["a", "c"]]);
    s = closeTab(s, "c");
    expect(s.current).toBe("a");
    s = closeTab(s, "a");
    expect([s.current, s.route]).toEqual([null, HOME]);
  });

  it("closing another tab keeps the current page and drops that project from the history", () => {
    let s = go(three(), { page: "catalog" });
    s = closeTab(s, "a");
    expect(s.route).toEqual({ page: "catalog" });
    expect(s.tabs).toEqual(["b", "c"]);
  });
});
