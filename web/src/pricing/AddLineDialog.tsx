// "بند يدوي أو من المكتبة": a line of the company's price library, found by its words, or an empty line
// typed by hand.

import { useState } from "react";
import { Dialog } from "./Dialog";
import { normalizeText, DIVISION_IDS, type Translate } from "./external";
import { emptyRates, type CompanyDb, type Item, type Line, type Project } from "./model";

const SHOWN = 30;

/** Library items whose code, name or spec hold every typed word; sample items only for a sample project. */
export function libraryChoices(db: Pick<CompanyDb, "items">, project: Pick<Project, "isSample">, search: string): Item[] {
  const words = normalizeText(search).split(" ").filter(Boolean);
  const own = db.items.filter((i) => project.isSample === true || i.isSample !== true);
  const found = own.filter((i) => {
    const text = normalizeText(`${i.code ?? ""} ${i.name ?? ""} ${i.spec ?? ""}`);
    return words.every((w) => text.includes(w));
  });
  return found.slice(0, SHOWN);
}

/** The bill line a library item gives: its code, name and spec, unit and division, linked to it. */
export function lineFromItem(item: Item, id: string): Line {
  const spec = String(item.spec ?? "").trim();
  return {
    id, division: DIVISION_IDS.includes(String(item.division)) ? String(item.division) : DIVISION_IDS[0], code: String(item.code ?? ""),
    description: spec ? `${item.name} - ${spec}` : String(item.name ?? ""), unit: String(item.unit ?? "م²"), qty: 0, rates: emptyRates(), itemId: item.id,
  };
}

export function AddLineDialog({ db, project, onAdd, onBlank, onClose, t }: {
  db: Pick<CompanyDb, "items">;
  project: Project;
  onAdd: (item: Item) => void;
  onBlank: () => void;
  onClose: () => void;
  t: Translate;
}) {
  const [search, setSearch] = useState("");
  const list = libraryChoices(db, project, search);
  return (
    <Dialog title={t("بند يدوي أو من المكتبة")} onClose={onClose} t={t} className="add-line">
      <button type="button" className="primary" onClick={onBlank}>
        {t("بند فارغ تكتبه بيدك")}
      </button>
      <input type="search" aria-label={t("ابحث في مكتبة الأسعار")} placeholder={t("ابحث في مكتبة الأسعار")} value={search} autoFocus onChange={(e) => setSearch(e.currentTarget.value)} />
      {list.length === 0 ? (
        <p className="note">{db.items.length ? t("لا بنود في المكتبة تطابق البحث.") : t("لا بنود في مكتبة الأسعار بعد.")}</p>
      ) : (
        <ul className="library-choices">
          {list.map((i) => (
            <li key={i.id}>
              <button type="button" onClick={() => onAdd(i)}>
                {i.name}
              </button>{" "}
              <span className="muted">{[i.code, i.spec, t(String(i.unit ?? ""))].filter(Boolean).join(" · ")}</span>
            </li>
          ))}
        </ul>
      )}
    </Dialog>
  );
}
