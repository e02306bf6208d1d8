// The BOQ editor's seam to the company store: the project by id, and one store change per edit.

import { change, useCompany } from "../data/store";
import type { CompanyDb as StoredDb, Line as StoredLine } from "../data/model";
import type { CompanyDb, Line, Project } from "./model";

// The stored tree and pricing's view of it are the same JSON; pricing reads a few fields more loosely.
function asPricing(db: StoredDb): CompanyDb {
  return db as unknown as CompanyDb;
}

export function useCompanyDb(): CompanyDb {
  return asPricing(useCompany());
}

export function findProject(db: CompanyDb, id: string): Project | undefined {
  return db.projects.find((p) => p.id === id);
}

/** Replaces one project by what `fn` answers; the same project means nothing changed. */
export function changeProject<R = void>(id: string, fn: (p: Project, db: CompanyDb) => Project | [Project, R]): R | undefined {
  return change<R | undefined>((stored) => {
    const db = asPricing(stored);
    const i = db.projects.findIndex((p) => p.id === id);
    if (i < 0) return [stored, undefined];
    const answer = fn(db.projects[i], db);
    const [next, value] = Array.isArray(answer) ? answer : [answer, undefined];
    if (next === db.projects[i]) return [stored, value];
    const projects = [...db.projects];
    projects[i] = next;
    return [{ ...stored, projects: projects as unknown as StoredDb["projects"] }, value];
  });
}


/** A line as the store's actions take it. */
export function stored(line: Line): StoredLine {
  return line as unknown as StoredLine;
}
