// The English of the signed-in workspace's screens: every folder table the start did not take (see
// dictionary.ts), added when the workspace's code is in, before any of its screens is shown.
import { addTexts } from "./runtime";
import type { Tables } from "./dictionary";

function workspaceTablesOf(): Tables {
  try {
    return import.meta.glob<Record<string, unknown>>(
      ["../**/dictionary.ts", "!../i18n/dictionary.ts", "!../account/dictionary.ts", "!../data/dictionary.ts", "!../takeoff/dictionary.ts"],
      { eager: true },
    );
  } catch {
    return {};
  }
}

addTexts(workspaceTablesOf());
