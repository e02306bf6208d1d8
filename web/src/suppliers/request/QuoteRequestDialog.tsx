// The supplier quote request of a project: chosen lines with their quantities as a workbook with an
// empty price column, or as a text for a messaging application.
import { useMemo, useState } from "react";
import { getLanguage, translate } from "../../i18n";
import { useCompany } from "../../data/store";
import type { CompanyDb, Project } from "../../pricing/model";
import { divisionLabel } from "../../pricing/external";
import { requestWorkbook } from "../../quote/xlsx/listWorkbooks";
import { unitText } from "../../quote/model";
import { errorMessage } from "../../shell/api";
import { saveBytes } from "../../shell/save";
import { Modal } from "../../shell/widgets/Modal";
import type { Route } from "../../shell/routes";
import {
  MSG_COPIED, MSG_COPY_FAILED, MSG_COUNT, MSG_SAVED, NO_SUPPLIER, SHOW_PROJECT, defaultScope, linesInScope, requestFileName,
  requestText, scopeDivisions, type Scope,
} from "./quoteRequest";
import { PRICE_IMPORT_PAGE } from "../pages";

const scopeValue = (s: Scope) => (s.kind === "division" ? `d:${s.id}` : s.kind);
const scopeOf = (v: string): Scope => (v.startsWith("d:") ? { kind: "division", id: v.slice(2) } : v === "unpriced" ? { kind: "unpriced" } : { kind: "all" });

export function QuoteRequestDialog({ project, go, onClose }: { project: Project; go: (r: Route) => void; onClose: () => void }) {
  const db = useCompany();
  const [scope, setScope] = useState<Scope>(() => defaultScope(project));
  const [partyId, setPartyId] = useState("");
  const [due, setDue] = useState("");
  const [showProject, setShowProject] = useState(false);
  const [busy, setBusy] = useState(false);
  const [notice, setNotice] = useState<string | null>(null);
  const parties = (db.parties ?? []).filter((p) => p.kind === "supplier" || p.kind === "contractor");
  const supplier = parties.find((p) => p.id === partyId)?.name ?? "";
  const lines = useMemo(() => linesInScope(project, scope), [project, scope]);
  const hasUnpriced = useMemo(() => linesInScope(project, { kind: "unpriced" }).length > 0, [project]);
  const company = typeof db.settings.companyName === "string" ? db.settings.companyName : "";

  const saveExcel = async () => {
    setBusy(true);
    setNotice(null);
    try {
      const lang = getLanguage();
      const bytes = await requestWorkbook(db as unknown as CompanyDb, project, { lang, lines, supplier, showProject, due });
      const name = requestFileName({ supplier, project: showProject ? project.name : null }, translate);
      const saved = await saveBytes(name, bytes, { name: "Excel", extensions: ["xlsx"] });
      if (saved) setNotice(translate(MSG_SAVED));
    } catch (e) {
      setNotice(errorMessage(e));
    } finally {
      setBusy(false);
    }
  };

  const copyText = async () => {
    const text = requestText(lines, {
      supplier, due, company, project: showProject ? { name: project.name, city: project.city } : null,
      unitText: (u) => unitText(u, translate), t: translate,
    });
    try {
      await navigator.clipboard.writeText(text);
      setNotice(translate(MSG_COPIED));
    } catch {
      setNotice(translate(MSG_COPY_FAILED));
    }
  };

  const empty = lines.length === 0;
  return (
    <Modal title={translate("طلب عروض أسعار من الموردين")} onClose={onClose}>
      <div className="quote-request" data-testid="quote-request">
        <label>
          {translate("البنود")}
          <select value={scopeValue(scope)} onChange={(e) => setScope(scopeOf(e.currentTarget.value))}>
            {hasUnpriced && <option value="unpriced">{translate("البنود غير المسعّرة فقط")}</option>}
            <option value="all">{translate("كل البنود")}</option>
            {scopeDivisions(project).map((id) => (
              <option key={id} value={`d:${id}`}>{divisionLabel(id, translate)}</option>
            ))}
          </select>
        </label>
        <label>
          {translate("المورد")}
          <select value={partyId} onChange={(e) => setPartyId(e.currentTarget.value)}>
            <option value="">{translate(NO_SUPPLIER)}</option>
            {parties.map((p) => (
              <option key={p.id} value={p.id}>{p.name}</option>
            ))}
          </select>
        </label>
        <label>
          {translate("آخر موعد للرد")}
          <input type="date" value={due} onChange={(e) => setDue(e.currentTarget.value)} />
        </label>
        <label>
          <input type="checkbox" checked={showProject} onChange={(e) => setShowProject(e.currentTarget.checked)} />
          {translate(SHOW_PROJECT)}
        </label>
        <p>{translate(MSG_COUNT, { n: lines.length })}</p>
        <p>
          <button type="button" className="link" onClick={() => { onClose(); go({ page: PRICE_IMPORT_PAGE }); }}>
            {translate("استيراد عروض الموردين")}
          </button>
        </p>
        {notice && <p role="status">{notice}</p>}
        <div className="actions">
          <button type="button" className="primary" disabled={empty || busy} onClick={() => void saveExcel()}>{translate("احفظ ملف Excel")}</button>
          <button type="button" disabled={empty} onClick={() => void copyText()}>{translate("انسخ النص")}</button>
          <button type="button" onClick={onClose}>{translate("إغلاق")}</button>
        </div>
      </div>
    </Modal>
  );
}
