// Take-off documents of projects the company data no longer holds go to the store's trash after a
// profile switch (a key loaded again within the trash's keeping time comes back from it).
import type { Api } from "../shell/api/types";
import { isProjectTakeoffKey, projectPart } from "./keys";

export async function trashOrphanTakeoffs(
  takeoffs: Pick<Api["takeoffs"], "list" | "trash">,
  projectIds: readonly string[],
): Promise<number> {
  const owners = new Set(projectIds.map(projectPart));
  const keys = await takeoffs.list();
  const orphans = keys.filter((k) => isProjectTakeoffKey(k) && !owners.has(k.slice(32).toLowerCase()));
  return orphans.length ? takeoffs.trash(orphans) : 0;
}
