// The three stage steps of a project, the banner under them and the last hand-over difference.

import type { Line, Project, QtyStage } from "./model";
import { isPendingLine, rateSum } from "./line";
import { tr, type Translate } from "./external";

export type StepId = "qty" | "price" | "quote";

export interface Step {
  id: StepId;
  title: string;
  subtitle?: string;
  disabled: boolean;
}

export function stageSteps(project: Pick<Project, "lines" | "qtyStage">, t: Translate = tr): Step[] {
  const hasLines = (project.lines ?? []).length > 0;
  const stage = project.qtyStage;
  return [
    { id: "qty", title: t("الكميات"), disabled: false },
    {
      id: "price",
      title: t("التسعير"),
      subtitle: stage && stage.status === "ready" && stage.version > 0 ? t("فيه بنود جديدة") : undefined,
      disabled: false,
    },
    { id: "quote", title: t("عرض السعر"), subtitle: hasLines ? undefined : t("بعد التسعير"), disabled: !hasLines },
  ];
}

/** Going to pricing hands a draft stage with lines over first. */
export function needsHandOver(project: Pick<Project, "lines" | "qtyStage">): boolean {
  return (project.lines ?? []).length > 0 && (project.qtyStage?.status ?? "draft") === "draft";
}

export type BannerAction = "to-pricing" | "to-quote" | "ai-estimate";

export interface Banner {
  lead?: string;
  text: string;
  action?: { kind: BannerAction; label: string };
}

export interface BannerInput {
  step: StepId;
  aiEstimateOffered?: boolean;
  quoteNumber?: string;
}

/** The banner under the steps; the first rule that matches wins. */
export function stageBanner(project: Project, input: BannerInput, t: Translate = tr): Banner | null {
  const lines = project.lines ?? [];
  if (!lines.length || project.estimate || input.step === "quote") return null;
  const fresh = lines.filter((l) => l.fresh).length;
  const lead = input.step === "qty" && fresh ? t("{k} بنداً جديداً من المخطط تنتظر مراجعتك في الجدول.", { k: fresh }) : undefined;
  const toPricing = { kind: "to-pricing" as const, label: t("انتقل للتسعير ←") };
  if (input.step === "qty") {
    const pending = lines.filter(isPendingLine).length;
    if (pending) return { lead, text: t("{p} من {n} بنداً بلا كمية بعد.", { p: pending, n: lines.length }), action: toPricing };
    return { lead, text: t("في الجدول {n} بنداً.", { n: lines.length }), action: toPricing };
  }
  const unpriced = lines.filter((l) => rateSum(l) === 0).length;
  if (unpriced) {
    const b: Banner = { text: t("{u} بنداً بلا سعر بعد: اقبل المقترحات أو اكتب التكلفة في الجدول.", { u: unpriced }) };
    if (input.aiEstimateOffered) b.action = { kind: "ai-estimate", label: t("قدّر بالذكاء الاصطناعي") };
    return b;
  }
  if (input.quoteNumber) return { text: t("صدر عرض السعر رقم {q}.", { q: input.quoteNumber }) };
  return { text: t("اكتمل التسعير."), action: { kind: "to-quote", label: t("إلى عرض السعر ←") } };
}

/** Cut at a word boundary to at most `max` characters, with "…". */
export function cutAtWord(text: string, max = 60): string {
  const s = String(text ?? "").trim();
  if (s.length <= max) return s;
  const head = s.slice(0, max);
  const space = head.lastIndexOf(" ");
  return (space > 0 ? head.slice(0, space) : head).trimEnd() + "…";
}

export interface DiffSummary {
  added: number;
  changed: number;
  removed: number;
  removedText: string;
}

export function handOverDiff(stage: QtyStage | undefined, t: Translate = tr): DiffSummary | null {
  const d = stage?.lastDiff;
  if (!stage || stage.status !== "ready" || !d) return null;
  const names = d.removed.slice(0, 5).map((r) => cutAtWord(r.description));
  let removedText = names.length ? t("المحذوف: {v}", { v: names.join("، ") }) : "";
  if (d.removed.length > 5) removedText += " " + t("و{n} غيرها.", { n: d.removed.length - 5 });
  return { added: d.added.length, changed: d.changed.length, removed: d.removed.length, removedText };
}

export type ChangeBadge = { kind: "new" } | { kind: "qty"; from: number; to: number } | null;

/** A line against the stage it came from: new, or its old and new quantity. */
export function changeBadge(line: Pick<Line, "id" | "qty">, stage: QtyStage | undefined): ChangeBadge {
  if (!stage?.snapshot || stage.version <= 0) return null;
  const old = stage.snapshot.find((r) => r.id === line.id);
  if (!old) return { kind: "new" };
  return old.qty !== line.qty ? { kind: "qty", from: old.qty, to: line.qty } : null;
}
