// A DXF or IFC reading as the user checks it before sending: warnings, the facts sentence, the
// counted facts, rooms, the model's quantities and the review notes.
import { translate } from "../../i18n";
import type { PlanReading } from "../../workers/planRead";
import { engineOf, factRows, notesOf, planWarnings, quantityRows, roomRows } from "./planView";
import { ArabicText } from "../../shell/bidi";
import { SymbolsSheetView } from "../../plans/reader/SymbolsSheetView";

const n2 = (v: number) => (Math.round(v * 100) / 100).toString();

export function PlanPanel({ reading, name }: { reading: PlanReading; name: string }) {
  const warnings = planWarnings(reading);
  const facts = factRows(reading.facts);
  const rooms = roomRows(reading.facts);
  const qty = quantityRows(engineOf(reading));
  const notes = notesOf(reading);
  return (
    <section className="an-plan" data-testid="an-plan">
      <h2>{translate("حقائق المخطط: {v0}", { v0: name })}</h2>
      {warnings.length > 0 && (
        <ul className="an-warnings" data-testid="an-warnings" role="alert">
          {warnings.map((w, i) => <li key={i}>{translate(w.text, w.values)}</li>)}
        </ul>
      )}
      <ArabicText className="an-sentence" testId="an-sentence" text={reading.sentence} />
      <table className="an-facts" data-testid="an-facts">
        <tbody>
          {facts.map((r) => (
            <tr key={r.label} data-key={r.label}>
              <th scope="row">{translate(r.label)}</th>
              <td className="num">{n2(r.value)}{r.unit ? ` ${translate(r.unit)}` : ""}</td>
            </tr>
          ))}
        </tbody>
      </table>
      {rooms.length > 0 && (
        <table className="an-rooms" data-testid="an-rooms">
          <thead><tr><th>{translate("الغرفة")}</th><th>{translate("المساحة (م²)")}</th></tr></thead>
          <tbody>
            {rooms.map((r, i) => <tr key={i}><td dir="auto">{r.name}</td><td className="num">{n2(r.area)}</td></tr>)}
          </tbody>
        </table>
      )}
      <SymbolsSheetView extras={reading.extras} />
      {qty.length > 0 && (
        <table className="an-quantities" data-testid="an-quantities">
          <thead>
            <tr>
              <th>{translate("العنصر")}</th><th>{translate("العدد")}</th><th>{translate("الطول (م)")}</th>
              <th>{translate("المساحة (م²)")}</th><th>{translate("الحجم (م³)")}</th>
            </tr>
          </thead>
          <tbody>
            {qty.map((r) => (
              <tr key={r.key} data-key={r.key}>
                <td>{translate(r.label)}</td><td className="num">{r.count}</td><td className="num">{n2(r.length)}</td>
                <td className="num">{n2(r.area)}</td><td className="num">{n2(r.volume)}</td>
              </tr>
            ))}
          </tbody>
        </table>
      )}
      {notes.length > 0 && (
        <>
          <h3>{translate("ملاحظات المراجعة")}</h3>
          <ul className="an-notes" data-testid="an-notes">{notes.map((n, i) => <li key={i} dir="auto">{n}</li>)}</ul>
        </>
      )}
    </section>
  );
}
