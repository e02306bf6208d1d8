// Test builds of the program run a script in the window that sets `window.__BRS_TEST_SEAM__` to an empty
// object before the page loads. The shell puts there what that script needs and no screen offers yet
// (a project's tab, a change to a project). Nothing else sets it, so a release build offers nothing.
export function offerToTests(parts: Record<string, unknown>): void {
  const seam = (window as unknown as { __BRS_TEST_SEAM__?: unknown }).__BRS_TEST_SEAM__;
  if (seam !== null && typeof seam === "object" && !Object.isFrozen(seam)) Object.assign(seam, parts);
}
