// The shell's navigation state: current route, back history, project tabs and the last route of each
// tab. Pure functions over a plain record, so the rules are tested without a page.

export type Route = { page: string; [member: string]: unknown };

export const HISTORY_LIMIT = 30;
export const HOME: Route = { page: "dashboard" };

export interface NavState {
  route: Route;
  history: Route[];
  tabs: string[];
  current: string | null;
  lastRoute: Record<string, Route>;
  // The last stage of each tab's project page, where a click on the shown tab leads from its other pages.
  lastPage: Record<string, Route>;
}

export const initialNav = (): NavState => ({ route: HOME, history: [], tabs: [], current: null, lastRoute: {}, lastPage: {} });

// A route's identity: its JSON text, without the `line` member of project routes.
export function routeKey(route: Route): string {
  if (route.page === "project" && "line" in route) {
    const { line: _line, ...rest } = route;
    return JSON.stringify(rest);
  }
  return JSON.stringify(route);
}

// The key of a route as help and the service know the screen: "project:qty", "takeoff"...
export function screenKey(route: Route): string {
  return route.page === "project" && typeof route.view === "string" ? `project:${route.view}` : route.page;
}

export const ANALYSIS_PAGE = "analyze";
export const AI_START_PAGE = "ai-start";
const TAKES_PROJECT = new Set(["takeoff", ANALYSIS_PAGE, AI_START_PAGE]);
// The project's own work when opened for one (its tender screens, its files, a bill read into it): its
// tab is the one shown. Opened without a project they take none, as the bill import from the palette.
const OWNED_WITH_ID = new Set(["tender", "tender-split", "project-files", "import"]);

export function projectOf(route: Route): string | null {
  if (route.page === "project" && typeof route.id === "string") return route.id;
  if ((TAKES_PROJECT.has(route.page) || OWNED_WITH_ID.has(route.page)) && typeof route.projectId === "string") return route.projectId;
  return null;
}

// Fills a route the way `go` is asked for it: the project a take-off or analysis belongs to, and a
// project's default stage.
export function resolveRoute(state: NavState, route: Route, defaultView: (id: string) => string): Route {
  if (TAKES_PROJECT.has(route.page) && typeof route.projectId !== "string") {
    return state.current ? { ...route, projectId: state.current } : HOME;
  }
  if (route.page === "project" && typeof route.id === "string" && (route.view === undefined || route.view === null)) {
    return { ...route, view: defaultView(route.id) };
  }
  return route;
}

export function navigate(state: NavState, target: Route): NavState {
  const project = projectOf(target);
  const tabs = project && !state.tabs.includes(project) ? [...state.tabs, project] : state.tabs;
  const switching = project !== null && project !== state.current;
  let history = state.history;
  if (switching) history = [];
  else if (routeKey(target) !== routeKey(state.route)) history = [...history, state.route].slice(-HISTORY_LIMIT);
  const lastRoute = project ? { ...state.lastRoute, [project]: target } : state.lastRoute;
  return { route: target, history, tabs, current: project ?? state.current, lastRoute, lastPage: pageOf(state.lastPage, target) };
}

function pageOf(lastPage: Record<string, Route>, route: Route): Record<string, Route> {
  return route.page === "project" && typeof route.id === "string" ? { ...lastPage, [route.id]: route } : lastPage;
}

export function back(state: NavState): NavState {
  if (state.history.length === 0) return state;
  const route = state.history[state.history.length - 1];
  const project = projectOf(route);
  const lastRoute = project ? { ...state.lastRoute, [project]: route } : state.lastRoute;
  return { ...state, route, history: state.history.slice(0, -1), current: project ?? state.current, lastRoute, lastPage: pageOf(state.lastPage, route) };
}

// Home is the first tab; the others are the open projects in their order.
export function stepTab(state: NavState, step: 1 | -1): Route {
  const all: Array<string | null> = [null, ...state.tabs];
  const at = Math.max(0, all.indexOf(projectOf(state.route)));
  const next = all[(at + step + all.length) % all.length];
  return next === null ? HOME : tabRoute(state, next);
}

function tabRoute(state: NavState, id: string): Route {
  return state.lastRoute[id] ?? { page: "project", id };
}

// A click on a tab: another tab reopens where it was; the tab already shown leads from the project's
// other pages (take-off, tender, files) back to its page, at the stage last seen there. Only the stage:
// what that route asked for once (start a take-off, ask a question) is not asked again.
export function tabClick(state: NavState, id: string): Route {
  if (projectOf(state.route) !== id) return tabRoute(state, id);
  if (state.route.page === "project") return state.route;
  const view = state.lastPage[id]?.view;
  return view === undefined ? { page: "project", id } : { page: "project", id, view };
}

// After a tab closes: the tab now at its place, else the last, else home.
export function closeTab(state: NavState, id: string): NavState {
  const at = state.tabs.indexOf(id);
  if (at < 0) return state;
  const tabs = state.tabs.filter((t) => t !== id);
  const { [id]: _gone, ...lastRoute } = state.lastRoute;
  const { [id]: _page, ...lastPage } = state.lastPage;
  const history = state.history.filter((r) => projectOf(r) !== id);
  if (state.current !== id) return { ...state, tabs, lastRoute, lastPage, history };
  const next = tabs[at] ?? tabs[tabs.length - 1] ?? null;
  const route = next === null ? HOME : lastRoute[next] ?? { page: "project", id: next };
  return { route, history: [], tabs, current: next, lastRoute, lastPage };
}
