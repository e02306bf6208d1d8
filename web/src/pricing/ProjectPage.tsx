// The project page of the shell: the stage steps with the BOQ editor of the project, whose
// workbook export is the quotation side's BOQ workbook.

import { shellHooks, type PageProps } from "../shell/pages";
import { exportBoq } from "../quote/exports";
import { BoqEditor } from "./BoqEditor";
import { findProject, useCompanyDb } from "./boqStore";
import { DistributionMenu } from "../suppliers/DistributionMenu";
import { translate } from "../i18n";
import type { StepId } from "./boqStage";
import { useState } from "react";
import { PricingScreen } from "./screen/PricingScreen";
import { projectHooks } from "./projectHooks";

const VIEWS_KEY = "brs-pview";

function isStep(v: unknown): v is StepId {
  return v === "qty" || v === "price" || v === "quote";
}

/** Remembers the view of each project, where the shell looks for it when the project opens again. */
export function rememberView(projectId: string, view: StepId): void {
  try {
    const raw = localStorage.getItem(VIEWS_KEY);
    const parsed: unknown = raw ? JSON.parse(raw) : null;
    const views: Record<string, unknown> = parsed && typeof parsed === "object" && !Array.isArray(parsed) ? { ...(parsed as object) } : {};
    views[projectId] = view;
    localStorage.setItem(VIEWS_KEY, JSON.stringify(views));
  } catch {
    // A device without local storage opens projects on their default view.
  }
}

const entries = new Map<string, { step: StepId; empty: boolean }>();

export function ProjectPage({ route, go }: PageProps) {
  const id = typeof route.id === "string" ? route.id : "";
  const step = isStep(route.view) ? route.view : "qty";
  const db = useCompanyDb();
  // Lines handed to pricing on the way there, told on the pricing view.
  const [handed, setHanded] = useState<{ id: string; n: number } | null>(null);
  // A project entered without lines keeps the bill editor on the pricing step, to add its lines
  // there; the pricing table takes over the next time the step is chosen.
  // Kept per project across tab switches, until a step is chosen.
  const project = findProject(db, id);
  let entered = entries.get(id);
  if (entered?.step !== step) entries.set(id, (entered = { step, empty: (project?.lines.length ?? 0) === 0 }));
  // A design project is priced from its services, picked on the pricing step itself.
  const empty = entered.empty && project?.kind !== "design";
  const toStep = (s: StepId, n?: number) => {
    if (n !== undefined) setHanded({ id, n });
    entries.delete(id);
    rememberView(id, s);
    go({ page: "project", id, view: s });
  };
  // The distribution menu of the suppliers' requests: not in the quantity view.
  const menu = project && step !== "qty" ? <DistributionMenu project={project} go={go} openSplit={() => go({ page: "tender-split", projectId: id })} /> : null;
  // The project's files page: bills, drawings and models added by dropping or picking them.
  const distribution = project ? <>{menu}<button type="button" className="project-files-link" onClick={() => go({ page: "project-files", projectId: id })}>{translate("ملفات المشروع")}</button></> : null;
  if (step === "price" && !empty)
    return (
      <>
        {distribution}
        <PricingScreen
          key={id}
          projectId={id}
          onStep={(s) => toStep(s)}
          handed={handed?.id === id ? handed.n : undefined}
          focusLine={typeof route.line === "string" ? route.line : undefined}
          ProfitDialog={projectHooks.ProfitDialog}
          onNewProject={shellHooks.newProject ? () => shellHooks.newProject!(go) : undefined}
        />
      </>
    );
  if (step === "quote" && projectHooks.QuotePanel) {
    const Panel = projectHooks.QuotePanel;
    return (
      <>
        {distribution}
        <Panel key={id} projectId={id} onStep={(s) => toStep(s)} />
      </>
    );
  }
  // The steps show what is on screen: the bill editor is the quantities step, whatever step was asked.
  const shown = step === "price" ? "qty" : step;
  return (
    <>
    {distribution}
    <BoqEditor
      key={`${id}:${shown}`}
      projectId={id}
      step={shown}
      autoAdd={route.add === true}
      exportBoq={(p, c) => exportBoq(db, p, c)}
      onStep={toStep}
      // A project made from this bill opens on its quantities.
      onOpenProject={(other) => go({ page: "project", id: other, view: "qty" })}
      onShowTakeoff={(line) => go({ page: "takeoff", projectId: id, row: String(line.srcKey), rowDesc: String(line.stdDesc ?? line.tkName ?? line.description ?? "") })}
      onAdd={(way) => (way === "takeoff" ? go({ page: "takeoff", projectId: id, start: crypto.randomUUID() }) : way === "ai" ? go({ page: "ai-start", projectId: id }) : way === "import" ? go({ page: "import", projectId: id }) : undefined)}
    />
    </>
  );
}
