// The quantity-template designer: a screen of its own, reached from the price library's menu and the settings,
// and a dialog over the take-off. The company's templates are in its settings, their file saved and read
// through the program's own file services.

import { useRef } from "react";
import { getLanguage, translate, useLanguage } from "../../i18n";
import { current, useCompany } from "../../data/store";
import { saveSettings } from "../../data/actions";
import { ask, inform } from "../../shell/dialogs";
import type { PageProps } from "../../shell/pages";
import { saveBytes } from "../../shell/save";
import { TemplateEditor } from "./TemplateEditor";
import { normaliseTemplate, templatesFileName } from "./templatesFile";
import type { QtyTemplate } from "./templates";

function ownTemplates(settings: Record<string, unknown>): QtyTemplate[] {
  const list = settings.qtyTemplates;
  return Array.isArray(list) ? list.map(normaliseTemplate).filter((t): t is QtyTemplate => t !== null) : [];
}

/** The designer on the company's templates, opened on a template when one is given. */
export function QtyTemplates({ initial, onClose }: { initial?: string; onClose: () => void }) {
  useLanguage();
  const db = useCompany();
  const settings = db.settings as unknown as Record<string, unknown>;
  const picker = useRef<HTMLInputElement>(null);
  const picked = useRef<((text: string | null) => void) | null>(null);
  const pickText = () =>
    new Promise<string | null>((resolve) => {
      picked.current = resolve;
      picker.current?.click();
    });
  return (
    <>
      <input ref={picker} type="file" accept=".json,application/json" hidden aria-label={translate("ملف قوالب الكميات")}
        onChange={(e) => {
          const file = e.currentTarget.files?.[0];
          e.currentTarget.value = "";
          const done = picked.current;
          picked.current = null;
          if (!done) return;
          if (!file) return done(null);
          file.text().then(done, () => done(null));
        }} />
      <TemplateEditor
        lang={getLanguage()}
        templates={ownTemplates(settings)}
        initial={initial}
        onChange={(list) => saveSettings({ ...current().settings, qtyTemplates: list } as typeof db.settings)}
        saveText={async (text) => {
          const name = templatesFileName(String(settings.companyName ?? ""), new Date());
          await saveBytes(name, new TextEncoder().encode(text), { name: translate("ملف قوالب الكميات"), extensions: ["json"] });
        }}
        pickText={pickText}
        ask={(message) => ask(translate(message))}
        inform={(message) => void inform(translate(message))}
        onClose={onClose}
      />
    </>
  );
}

export function TemplatesPage({ route, go }: PageProps) {
  useLanguage();
  return (
    <section className="qty-templates-page">
      <h2>{translate("قوالب الكميات")}</h2>
      <QtyTemplates
        initial={typeof route.template === "string" ? route.template : undefined}
        onClose={() => go({ page: route.from === "settings" ? "settings" : "catalog" })}
      />
    </section>
  );
}

/** The designer as a dialog over the screen it was opened from. */
export function QtyTemplatesDialog({ initial, onClose }: { initial?: string; onClose: () => void }) {
  useLanguage();
  return (
    // Keys and clicks stay in the dialog, away from the screen under it.
    <div className="modal-backdrop" onKeyDown={(e) => { e.stopPropagation(); if (e.key === "Escape") onClose(); }} onPointerDown={(e) => e.stopPropagation()}>
      <div className="modal wide"><div className="modal-body"><QtyTemplates initial={initial} onClose={onClose} /></div></div>
    </div>
  );
}
