// The project's drawings: order, names, where they are, how many lines were measured on each.

import { useState } from "react";
import type { Drawing, Project } from "./model";
import { drawingFileName, drawingTitle, measuredLines, safeThumb } from "./boqDrawings";
import * as store from "../data/actions";
import { tr, type Translate } from "./external";
import { Dialog } from "./Dialog";

export function DrawingsDialog({ project, onClose, t = tr }: { project: Project; onClose: () => void; t?: Translate }) {
  const [asking, setAsking] = useState<Drawing | null>(null);
  const list = project.drawings ?? [];
  const askedCount = asking ? measuredLines(project, asking.key) : 0;
  return (
    <Dialog title={t("مخططات المشروع")} onClose={onClose} t={t}>
      {list.length === 0 && <p>{t("لا مخططات في المشروع.")}</p>}
      <ul className="drawings-list">
        {list.map((d, i) => {
          const thumb = safeThumb(d.thumb);
          return (
            <li key={d.key} data-drawing={d.key}>
              <button type="button" aria-label={t("لأعلى")} disabled={i === 0} onClick={() => store.stepDrawing(project.id, d.key, -1)}>
                ↑
              </button>
              <button type="button" aria-label={t("لأسفل")} disabled={i === list.length - 1} onClick={() => store.stepDrawing(project.id, d.key, 1)}>
                ↓
              </button>
              {thumb && <img src={thumb} alt="" width={64} />}
              <input
                aria-label={t("اسم المخطط")}
                key={d.name}
                defaultValue={drawingTitle(d)}
                onBlur={(e) => {
                  const name = drawingFileName(d, e.currentTarget.value);
                  if (name) store.renameDrawing(project.id, d.key, name);
                }}
              />
              <small className="path">{d.path}</small>
              <span>{t("{n} بنداً محصوراً عليه", { n: measuredLines(project, d.key) })}</span>
              <button type="button" className="danger" onClick={() => setAsking(d)}>
                {t("أزل")}
              </button>
            </li>
          );
        })}
      </ul>
      {asking && (
        <div role="alertdialog" className="ask">
          {askedCount > 0
            ? t("يُزال المخطط من المشروع، وتبقى البنود الـ {n} المحصورة عليه بكمياتها في الجدول. لن تستطيع تعديل قياساتها حتى تضيف الملف نفسه من جديد.", { n: askedCount })
            : t("يُزال المخطط «{name}» من المشروع.", { name: drawingTitle(asking) })}
          <button
            type="button"
            className="danger"
            onClick={() => {
              store.removeDrawing(project.id, asking.key);
              setAsking(null);
            }}
          >
            {t("أزل")}
          </button>
          <button type="button" onClick={() => setAsking(null)}>
            {t("تراجع")}
          </button>
        </div>
      )}
    </Dialog>
  );
}
