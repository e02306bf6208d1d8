// The room table of the review: per zone the five measures (seeded from the reading), the finishes they
// give, the warnings, and filling those finishes into the rows.
import { useEffect, useState } from "react";
import { translate } from "../../i18n";
import type { AnalysisResult } from "../model/manifest";
import { settledText } from "../quantities/numbers";
import { applyRoomFinishes, measuresFromItems, openingsFromItems, roomWarnings, zoneFinishes, type RoomInputs } from "../quantities/rooms";
import { focusRooms } from "../quantities/focus";
import type { ReviewRow } from "./rows";
import { RoomTrace, type RoomMeasure } from "./RoomTrace";

const FIELDS = [["area", "المساحة (م²)"], ["perim", "المحيط (م)"], ["h", "الارتفاع (م)"], ["openL", "عرض الأبواب (م)"], ["openA", "مساحة الفتحات (م²)"]] as const;
const text = (v: number | null | undefined) => (typeof v === "number" && v > 0 ? String(v) : "");

// Zones of the result with what the reading gave for each.
export function seedZones(result: AnalysisResult, level: number | null = null): Record<string, RoomInputs> {
  const names = [...new Set([result.zone_name, ...result.items.map((i) => i.zone ?? "")].filter(Boolean))];
  const out: Record<string, RoomInputs> = Object.create(null);
  for (const z of names) {
    const items = result.items.filter((i) => i.zone === z || (!i.zone && z === result.zone_name));
    const fromItems = measuresFromItems(items);
    const open = openingsFromItems(items);
    const room = z === result.zone_name ? result.room : undefined;
    // A height the reading did not give comes from the drawings' level marks.
    const h = text(room?.height);
    out[z] = {
      area: text(room?.area ?? fromItems.area), perim: text(room?.perimeter ?? fromItems.perim), h: h || (level ? level.toFixed(2) : ""), hFromLevel: !h && !!level,
      openL: text(room?.door_widths ?? open.openL), openA: text(room?.openings_area ?? open.openA),
      fromAi: true, openFromAi: { doors: open.doors, windows: open.windows, noSize: open.noSize },
    };
  }
  return out;
}

// The sheets a zone can be measured on.
export interface TraceSheets { pdf: () => Promise<Uint8Array>; pages: readonly number[]; pageMm: (page: number) => { w: number; h: number } | null }

// Inputs kept with a saved analysis, read back for the zones the result still has.
export function savedInputs(raw: unknown): Record<string, RoomInputs> {
  const out: Record<string, RoomInputs> = Object.create(null);
  if (!raw || typeof raw !== "object") return out;
  for (const [z, v] of Object.entries(raw as Record<string, unknown>)) {
    if (!v || typeof v !== "object") continue;
    const o = v as Record<string, unknown>;
    const t = (k: string) => (typeof o[k] === "string" ? (o[k] as string) : "");
    out[z] = { area: t("area"), perim: t("perim"), h: t("h"), openL: t("openL"), openA: t("openA"), ...(o.measured === true ? { measured: true } : {}) };
  }
  return out;
}

export function RoomTable({ result, rows, onRows, focus: firstFocus = "", levelHeight = null, sheets, initialInputs, onInputs }: {
  result: AnalysisResult; rows: ReviewRow[]; onRows: (rows: ReviewRow[]) => void; focus?: string; levelHeight?: number | null; sheets?: TraceSheets;
  // The inputs of a reopened analysis, and where the current ones are told (to be saved with it).
  initialInputs?: Record<string, RoomInputs> | null; onInputs?: (zones: Record<string, RoomInputs>) => void;
}) {
  const [zones, setZones] = useState<Record<string, RoomInputs>>(() => {
    const seeded = seedZones(result, levelHeight);
    for (const [z, v] of Object.entries(initialInputs ?? {})) if (seeded[z]) seeded[z] = { ...seeded[z]!, ...v };
    return seeded;
  });
  useEffect(() => onInputs?.(zones), [zones]);
  // The area each zone measured on its sheet, which a typed area is checked against.
  const [measuredArea, setMeasuredArea] = useState<Record<string, number>>({});
  const [tracing, setTracing] = useState<string | null>(null);
  const [filled, setFilled] = useState<number | null>(null);
  // Which rooms are taken off, in the user's words (the start screen's note, then what is typed here).
  const [focus, setFocus] = useState(firstFocus);
  const all = Object.keys(zones);
  if (all.length === 0) return null;
  const choice = focusRooms(focus, all, (z) => z);
  const names = choice.rooms;
  const set = (z: string, k: keyof RoomInputs, v: string) =>
    setZones({ ...zones, [z]: { ...zones[z]!, [k]: v, ...(k === "h" && v !== zones[z]!.h ? { hFromLevel: false } : {}) } });
  const disagree = (result.room as { disagree?: string[] } | undefined)?.disagree;
  const measured = (z: string, m: RoomMeasure) => {
    setZones({ ...zones, [z]: { ...zones[z]!, area: m.area.toFixed(2), perim: m.perim.toFixed(2), measured: true, fromAi: false } });
    setMeasuredArea({ ...measuredArea, [z]: m.area });
    setTracing(null);
  };
  return (
    <section className="an-rooms-table" data-testid="an-room-table">
      {tracing !== null && sheets && (
        <RoomTrace zone={tracing} pdf={sheets.pdf} pages={sheets.pages} pageMm={sheets.pageMm} onClose={() => setTracing(null)} onDone={(m) => measured(tracing, m)} />
      )}
      <h3>{translate("قياسات الغرف")}</h3>
      <label>
        {translate("الغرف المطلوبة")}{" "}
        <input value={focus} onChange={(e) => setFocus(e.target.value)} placeholder={translate("مثال: غرف النوم فقط، أو كل الغرف عدا الحمامات")} data-testid="an-room-focus" />
      </label>
      <p className="muted" data-testid="an-room-focus-note">
        {choice.understood ? translate("تُحصر {n} من {m} منطقة.", { n: names.length, m: all.length }) : translate("لم تُفهم الغرف المطلوبة، فتُحصر كل المناطق.")}
      </p>
      <table>
        <thead>
          <tr>
            <th>{translate("المنطقة")}</th>
            {FIELDS.map(([k, label]) => <th key={k} title={k === "openL" ? translate("تُطرح من الوزرة: الوزرة تنقطع عند الأبواب فقط، والنوافذ مرتفعة عن الأرض.") : undefined}>{translate(label)}</th>)}
            <th>{translate("النتيجة")}</th>
          </tr>
        </thead>
        <tbody>
          {names.map((z) => {
            const f = zoneFinishes(zones[z]!);
            const warns = roomWarnings(zones[z]!, { ...(levelHeight ? { height: levelHeight } : {}), ...(measuredArea[z] ? { area: measuredArea[z] } : {}) }, z === result.zone_name ? disagree : undefined);
            return (
              <tr key={z} data-zone={z}>
                <td dir="auto">
                  {z}
                  {sheets && (
                    <button type="button" className="btn small" aria-label={translate("قِس {v0} على اللوحة", { v0: z })} onClick={() => setTracing(z)}>
                      {translate("قِس على اللوحة")}
                    </button>
                  )}
                  {zones[z]!.measured && <small className="muted" data-testid="an-room-measured">{translate("مقيسة على اللوحة")}</small>}
                </td>
                {FIELDS.map(([k, label]) => (
                  <td key={k}>
                    <input inputMode="decimal" aria-label={`${z} ${translate(label)}`} value={zones[z]![k]}
                      onChange={(e) => set(z, k, e.target.value)} onBlur={(e) => set(z, k, settledText(e.target.value))} />
                    {k === "h" && zones[z]!.hFromLevel && <small className="muted" data-testid="an-level-height">{translate("من منسوب السقف في اللوحات")}</small>}
                  </td>
                ))}
                <td>
                  {f.floor !== undefined && <div>{translate("أرضية وسقف {a} م²", { a: f.floor })}</div>}
                  {f.skirting !== undefined && <div>{translate("وزرة {a} م.ط", { a: f.skirting })}</div>}
                  {f.walls !== undefined && <div>{translate("حوائط {a} م²", { a: f.walls })}</div>}
                  {warns.map((w, i) => <div key={i} className="warn">{translate(w.text, w.values)}</div>)}
                </td>
              </tr>
            );
          })}
        </tbody>
      </table>
      <button type="button" className="btn" data-testid="an-room-apply" onClick={() => {
        const out = applyRoomFinishes(rows, Object.fromEntries(names.map((z) => [z, zones[z]!])));
        onRows(out.rows);
        setFilled(out.filled);
      }}>{translate("املأ كميات التشطيبات")}</button>
      {filled !== null && <span role="status">{translate("مُلئت {n} كمية من قياسات الغرف.", { n: filled })}</span>}
    </section>
  );
}
