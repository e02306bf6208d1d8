// The service's answer to a read drawing, as the user reviews it: IFC room names back from their neutral form,
// and per-room items of one kind merged by room type.
import type { AnalysisResult, ResultItem } from "../../analysis/model/manifest";
import type { PlanReading } from "../../workers/planRead";
import { groupByRoomType } from "./group";
import { namesBack, neutralNames, type Proposal } from "./neutral";

const asProposal = (it: ResultItem): Proposal => ({
  key: it.key, description: it.proposed.description, basis: it.basis.text, qty: it.proposed.qty ?? undefined,
  unit: it.proposed.unit, code: it.proposed.code, confidence: it.basis.confidence, item: it,
});

export function readingAnswer(result: AnalysisResult, reading: PlanReading, kind: "dxf" | "ifc"): AnalysisResult {
  const real = reading.facts.rooms;
  let proposals = result.items.map(asProposal);
  if (kind === "ifc") proposals = namesBack(proposals, neutralNames(reading.facts, reading.extras).facts.rooms, real);
  const items = groupByRoomType(proposals, real).map((p): ResultItem => {
    const it = p.item as ResultItem;
    const proposed = { ...it.proposed, description: p.description };
    if (p.key !== it.key) proposed.qty = p.qty ?? null; // a merged group: the sum of its rooms
    const basis = { ...it.basis, text: p.basis ?? it.basis.text };
    if (typeof p.confidence === "number") basis.confidence = p.confidence;
    return { ...it, key: p.key, proposed, basis };
  });
  return { ...result, items };
}
