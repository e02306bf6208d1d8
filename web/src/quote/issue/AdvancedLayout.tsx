// The designer's advanced tab: the free layout edited in place, with a small toolbar, fields and
// blocks inserted where the caret was last, and saving 500 ms after the last input, at blur and close.

import { forwardRef, useEffect, useImperativeHandle, useRef, useState } from "react";
import { BLOCK_IDS, DEFAULT_ADVANCED_HTML } from "../document";
import type { Translate } from "../../pricing/external";
import { BLOCK_HINTS, BLOCK_LABELS, blockMarker, editableLayout, fieldList, fieldMarker, FIELD_CATEGORIES, FIELD_LABELS } from "./layoutEdit";

export interface AdvancedHandle {
  /** Saves what is typed and not yet saved. */
  flush(): void;
}

interface Props {
  on: boolean;
  html: string;
  landscape: boolean;
  onToggle: (on: boolean) => void;
  onSave: (html: string) => void;
  t: Translate;
}

const SIZES = [2, 3, 4, 5, 6];

export const AdvancedLayout = forwardRef<AdvancedHandle, Props>(function AdvancedLayout({ on, html, landscape, onToggle, onSave, t }, ref) {
  const editor = useRef<HTMLDivElement>(null);
  const caret = useRef<Range | null>(null);
  const timer = useRef<ReturnType<typeof setTimeout> | null>(null);
  const [search, setSearch] = useState("");
  const [category, setCategory] = useState<string | null>(null);

  const save = () => {
    if (timer.current) clearTimeout(timer.current);
    timer.current = null;
    if (editor.current) onSave(editableLayout(editor.current.innerHTML));
  };
  useImperativeHandle(ref, () => ({ flush: () => timer.current && save() }));
  useEffect(() => {
    // The stored layout goes in once, through the allow-list; typing never resets it.
    if (editor.current && on) editor.current.innerHTML = editableLayout(html || DEFAULT_ADVANCED_HTML);
  }, [on]);
  useEffect(() => () => void (timer.current && clearTimeout(timer.current)), []);

  const later = () => {
    if (timer.current) clearTimeout(timer.current);
    timer.current = setTimeout(save, 500);
  };
  const remember = () => {
    const sel = window.getSelection();
    if (sel && sel.rangeCount && editor.current?.contains(sel.getRangeAt(0).commonAncestorContainer)) caret.current = sel.getRangeAt(0).cloneRange();
  };
  const insert = (markup: string) => {
    const el = editor.current;
    if (!el || !markup) return;
    const tpl = document.createElement("template");
    tpl.innerHTML = markup;
    const node = tpl.content.firstChild;
    if (!node) return;
    const range = caret.current && el.contains(caret.current.commonAncestorContainer) ? caret.current : null;
    if (range) {
      range.deleteContents();
      range.insertNode(node);
      range.setStartAfter(node);
      caret.current = range;
    } else el.appendChild(node);
    later();
  };
  const exec = (cmd: string, value?: string) => {
    editor.current?.focus();
    document.execCommand(cmd, false, value);
    later();
  };
  const fields = fieldList(search, category);

  return (
    <section className="advanced-layout">
      <label>
        <input
          type="checkbox"
          checked={on}
          onChange={(e) => {
            const next = e.currentTarget.checked;
            if (next && !html.trim()) onSave(editableLayout(DEFAULT_ADVANCED_HTML));
            onToggle(next);
          }}
        />
        {t("تخطيط حر للعرض")}
      </label>
      {!on ? (
        <p className="note">{t("غير مفعّل: تُطبع بالمصمم الأساسي. ملف Excel يبقى بأعمدة القالب الأساسي.")}</p>
      ) : (
        <>
          <div className="toolbar" role="toolbar" aria-label={t("تنسيق")}>
            <button type="button" onClick={() => exec("bold")}>{t("غامق")}</button>
            <button type="button" onClick={() => exec("italic")}>{t("مائل")}</button>
            <button type="button" onClick={() => exec("underline")}>{t("تسطير")}</button>
            <select aria-label={t("حجم الخط")} value="" onChange={(e) => e.currentTarget.value && exec("fontSize", e.currentTarget.value)}>
              <option value="">{t("حجم الخط")}</option>
              {SIZES.map((n) => (
                <option key={n} value={n}>
                  {n}
                </option>
              ))}
            </select>
            <input type="color" aria-label={t("لون النص")} onChange={(e) => exec("foreColor", e.currentTarget.value)} />
            <button type="button" onClick={() => exec("justifyRight")}>{t("يمين")}</button>
            <button type="button" onClick={() => exec("justifyCenter")}>{t("وسط")}</button>
            <button type="button" onClick={() => exec("justifyLeft")}>{t("يسار")}</button>
            <button type="button" onClick={() => exec("insertUnorderedList")}>{t("قائمة")}</button>
            <button type="button" onClick={() => insert("<table><tbody><tr><td>&nbsp;</td><td>&nbsp;</td></tr><tr><td>&nbsp;</td><td>&nbsp;</td></tr></tbody></table>")}>{t("جدول")}</button>
            <button type="button" onClick={() => insert("<hr>")}>{t("خط فاصل")}</button>
            <button type="button" onClick={() => exec("removeFormat")}>{t("امسح التنسيق")}</button>
          </div>
          <div className="layout-side">
            <input type="search" aria-label={t("بحث في الحقول…")} placeholder={t("بحث في الحقول…")} value={search} onChange={(e) => setSearch(e.currentTarget.value)} />
            <select aria-label={t("فئة الحقول")} value={category ?? ""} onChange={(e) => setCategory(e.currentTarget.value || null)}>
              <option value="">{t("كل الحقول")}</option>
              {Object.entries(FIELD_CATEGORIES).map(([k, label]) => (
                <option key={k} value={k}>
                  {t(label)} ({fields.counts[k] ?? 0})
                </option>
              ))}
            </select>
            <ul className="field-list">
              {fields.keys.map((k) => (
                <li key={k}>
                  <button type="button" title={k} onMouseDown={(e) => e.preventDefault()} onClick={() => insert(fieldMarker(k))}>
                    {t(FIELD_LABELS[k as keyof typeof FIELD_LABELS])}
                  </button>
                </li>
              ))}
            </ul>
            <h4>{t("عناصر")}</h4>
            <ul className="block-list">
              {BLOCK_IDS.map((b) => (
                <li key={b}>
                  <button type="button" title={t(BLOCK_HINTS[b] ?? BLOCK_LABELS[b])} onMouseDown={(e) => e.preventDefault()} onClick={() => insert(blockMarker(b))}>
                    {t(BLOCK_LABELS[b])}
                  </button>
                </li>
              ))}
            </ul>
          </div>
          <div
            ref={editor}
            className={landscape ? "layout-editor landscape" : "layout-editor"}
            contentEditable
            suppressContentEditableWarning
            role="textbox"
            aria-multiline="true"
            aria-label={t("تخطيط العرض")}
            onInput={later}
            onKeyUp={remember}
            onMouseUp={remember}
            onBlur={() => (remember(), save())}
          />
          <button type="button" onClick={() => {
            if (editor.current) editor.current.innerHTML = editableLayout(DEFAULT_ADVANCED_HTML);
            save();
          }}>
            {t("ابدأ من القالب الأساسي")}
          </button>
        </>
      )}
    </section>
  );
});
