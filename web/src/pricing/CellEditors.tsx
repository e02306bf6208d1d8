// The two cell editors of the bill tables: text (one line or growing with its content) and number.
// Enter commits, Escape discards, leaving commits what changed.

import { useState, type KeyboardEvent, type SyntheticEvent } from "react";
import { numberCommit, textCommit } from "./cellEdit";
import { formatQty } from "./money";

const stop = (e: SyntheticEvent) => e.stopPropagation();

function grow(el: HTMLTextAreaElement) {
  el.style.height = "auto";
  el.style.height = `${el.scrollHeight + 2}px`;
}

export function TextEditor({ value, onCommit, multiline, label, readOnly }: {
  value: string;
  onCommit: (v: string) => void;
  multiline?: boolean;
  label: string;
  readOnly?: boolean;
}) {
  const [draft, setDraft] = useState<string | null>(null);
  const shown = draft ?? value;
  const leave = () => {
    if (draft === null) return;
    const v = textCommit(draft, value);
    setDraft(null);
    if (v !== null) onCommit(v);
  };
  const keys = (e: KeyboardEvent<HTMLInputElement | HTMLTextAreaElement>) => {
    if (e.key === "Escape") {
      setDraft(null);
      const el = e.currentTarget;
      requestAnimationFrame(() => el.blur());
    } else if (e.key === "Enter" && !(multiline && e.shiftKey)) {
      e.preventDefault();
      e.currentTarget.blur();
    }
  };
  const common = {
    "aria-label": label,
    value: shown,
    readOnly,
    onKeyDown: keys,
    onBlur: leave,
    onClick: stop,
    onMouseDown: stop,
  };
  if (multiline)
    return (
      <textarea
        {...common}
        rows={1}
        ref={(el) => {
          if (el) grow(el);
        }}
        onChange={(e) => (setDraft(e.currentTarget.value), grow(e.currentTarget))}
      />
    );
  return <input {...common} onChange={(e) => setDraft(e.currentTarget.value)} />;
}

/** Shows the formatted number (empty for 0) until focused; then the plain number, selected. */
export function NumberEditor({ value, onCommit, label, placeholder = "أدخل", format = formatQty, readOnly }: {
  value: number | undefined;
  onCommit: (v: number) => void;
  label: string;
  placeholder?: string;
  format?: (v: number) => string;
  readOnly?: boolean;
}) {
  const [draft, setDraft] = useState<string | null>(null);
  const v = typeof value === "number" && Number.isFinite(value) ? value : 0;
  const shown = draft ?? (v === 0 ? "" : format(v));
  return (
    <input
      aria-label={label}
      className="num"
      inputMode="decimal"
      placeholder={placeholder}
      readOnly={readOnly}
      value={shown}
      onFocus={(e) => {
        setDraft(v === 0 ? "" : String(v));
        const el = e.currentTarget;
        requestAnimationFrame(() => el.select());
      }}
      onChange={(e) => setDraft(e.currentTarget.value)}
      onBlur={() => {
        if (draft === null) return;
        const next = numberCommit(draft, v);
        setDraft(null);
        if (next !== null) onCommit(next);
      }}
      onKeyDown={(e) => {
        if (e.key === "Escape") {
          setDraft(null);
          const el = e.currentTarget;
          requestAnimationFrame(() => el.blur());
        } else if (e.key === "Enter") e.currentTarget.blur();
      }}
      onClick={stop}
      onMouseDown={stop}
    />
  );
}
