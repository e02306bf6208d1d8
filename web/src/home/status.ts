// Project statuses and stages as the projects screens show and sort them.
import { textKey } from "../i18n";
import type { Project } from "../data/model";

export const STATUSES = ["draft", "tender", "negotiation", "won", "lost", "done"] as const;
export type Status = (typeof STATUSES)[number];

export const STATUS_LABELS: Record<Status, string> = {
  draft: textKey("مسودة"),
  tender: textKey("بانتظار رد العميل"),
  negotiation: textKey("قيد التفاوض"),
  won: textKey("فزنا به"),
  lost: textKey("خسرناه"),
  done: textKey("منفّذ"),
};

// Waiting for the client's answer; a draft marked sent moves to the first of them.
export const AWAITING: readonly Status[] = ["tender", "negotiation"];
// Counted as won for the win rate (a finished project was won first).
export const WON: readonly Status[] = ["won", "done"];

export function statusOf(p: Pick<Project, "status">): Status {
  return (STATUSES as readonly string[]).includes(p.status ?? "") ? (p.status as Status) : "draft";
}

export function isAwaiting(p: Pick<Project, "status">): boolean {
  return AWAITING.includes(statusOf(p));
}

export function stageOrder(p: Project): number {
  if (p.kind === "design") return 4;
  const s = p.qtyStage;
  if (!s) return 5;
  if (s.status === "ready") return 3;
  return s.version > 0 ? 2 : 1;
}

const STAGE_LABELS: Record<number, string> = {
  1: textKey("حصر الكميات"),
  2: textKey("تعديل بعد التسليم"),
  3: textKey("التسعير"),
  4: textKey("مشروع تصميم"),
  5: textKey("التسعير"),
};

export function stageLabel(p: Project): string {
  return STAGE_LABELS[stageOrder(p)]!;
}
