import { describe, expect, it } from "vitest";
import { HOME, back, closeTab, initialNav, navigate, resolveRoute, routeKey, stepTab, type NavState } from "./routes";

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
