// The live progress of a run, its summary by stage, and the plain-text run report sent with a rating.
import type { Trust } from "../model/manifest";
import type { StageStat } from "../requests/takeoffJob";
import { durationText } from "./rows";

export interface LiveProgress { stage: number; of: number; label: string; stageStarted: number }
export type Cell = "done" | "current" | "waiting";

export function liveView(p: LiveProgress, status: string, started: number, now: number): { line: string; elapsed: string; cells: Cell[] } {
  const line = p.of > 1 ? `المرحلة ${p.stage + 1} من ${p.of}: ${p.label}` : status || "جارٍ التحليل";
  const cells: Cell[] = p.of > 1 ? Array.from({ length: p.of }, (_, i) => (i < p.stage ? "done" : i === p.stage ? "current" : "waiting")) : [];
  return { line, elapsed: durationText(now - started), cells };
}

export interface Extra { label: string; ms: number; items: number }

export interface RunSummary {
  ok: boolean;
  stages: number;
  totalMs: number;
  items: number;
  vote: { agreed: number; close: number; differed: number; single: number } | null;
  trust: Trust | null;
}

export function summarise(stats: readonly StageStat[], ok: boolean, totalMs: number, items: number): RunSummary {
  const voted = stats.filter((s) => s.vote);
  const vote = voted.length
    ? voted.reduce((a, s) => ({ agreed: a.agreed + s.vote!.agreed, close: a.close + s.vote!.close, differed: a.differed + s.vote!.differed, single: a.single + s.vote!.single }),
      { agreed: 0, close: 0, differed: 0, single: 0 })
    : null;
  const trust = (stats.find((s) => s.trust)?.trust as Trust | undefined) ?? null;
  return { ok, stages: stats.length, totalMs, items, vote, trust };
}

export const TWO_READINGS = "حصر AI بقراءتين: اتفقتا في {a} بنداً، واختلفتا في {c} (تحتاج مراجعة)، وكمية {b} من قراءة واحدة، وذكرت قراءة واحدة {d}.";

export const trustHasCounts = (t: Trust | null) => !!t && t.inferred_dropped + t.duplicates_merged + t.totals_dropped + t.codes_fixed > 0;

export function runReport(stats: readonly StageStat[], extras: readonly Extra[], totalMs: number, provider: string): string {
  const s = (ms: number) => Math.round(ms / 1000);
  const lines = stats.map((st, i) =>
    `مرحلة ${i + 1} ${st.label}: ${s(st.ms)} ث، صور ${st.images}، بنود ${st.items}، تطابق ${st.matched}، اختلف ${st.differed}، أُرسلت ${st.sheet ? "نعم" : "لا"}`);
  const sum = summarise(stats, true, totalMs, 0);
  if (sum.vote) lines.push(`تصويت: اتفاق ${sum.vote.agreed}، قريب ${sum.vote.close}، اختلاف ${sum.vote.differed}، قراءة واحدة ${sum.vote.single}`);
  if (trustHasCounts(sum.trust)) {
    const t = sum.trust!;
    lines.push(`ثقة: مستنتج محذوف ${t.inferred_dropped}، مكرر مدمج ${t.duplicates_merged}، مجاميع محذوفة ${t.totals_dropped}، رموز مصححة ${t.codes_fixed}`);
  }
  for (const e of extras) lines.push(`${e.label}: ${s(e.ms)} ث، بنود ${e.items}`);
  lines.push(`المجموع ${s(totalMs)} ث، المزود ${provider || "—"}`);
  return lines.join("\n");
}
