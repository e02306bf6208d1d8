// Numeric inputs that accept Arabic-Indic digits and the Arabic decimal separator as typed.
import { useEffect, useState } from "react";

export function westernDigits(text: string): string {
  return text.replace(/[\u0660-\u0669]/g, (d) => String(d.charCodeAt(0) - 0x0660)).replace("٫", ".");
}

// The number of a non-empty text, null for a text that is not one.
function numberOf(text: string): number | null {
  const n = Number(text.trim());
  return Number.isFinite(n) ? n : null;
}

interface Common {
  id?: string;
  placeholder?: string;
  disabled?: boolean;
  className?: string;
  "aria-label"?: string;
}

// `empty` is what an empty text means: 0 for the number input, null for the optional one.
function NumberText<V extends number | null>({ value, onChange, empty, shownEmpty, ...rest }: Common & {
  value: V;
  onChange: (n: V) => void;
  empty: V;
  shownEmpty: boolean;
}) {
  const textOf = (v: V) => (shownEmpty ? "" : String(v));
  const [text, setText] = useState(() => textOf(value));
  useEffect(() => {
    // A value changed from outside replaces the text unless the text already says it.
    setText((t) => ((t.trim() === "" ? empty : numberOf(t)) === value ? t : textOf(value)));
  }, [value, shownEmpty]);
  return (
    <input
      {...rest}
      type="text"
      inputMode="decimal"
      autoComplete="off"
      value={text}
      onChange={(e) => {
        const t = westernDigits(e.target.value);
        setText(t);
        if (t.trim() === "") onChange(empty);
        else {
          const n = numberOf(t);
          if (n !== null) onChange(n as V);
        }
      }}
    />
  );
}

export function NumberInput({ value, onChange, blankZero, ...rest }: Common & {
  value: number;
  onChange: (n: number) => void;
  blankZero?: boolean;
}) {
  return <NumberText {...rest} value={value} onChange={onChange} empty={0} shownEmpty={!!blankZero && value === 0} />;
}

export function OptNumberInput({ value, onChange, ...rest }: Common & {
  value: number | null;
  onChange: (n: number | null) => void;
}) {
  return <NumberText<number | null> {...rest} value={value} onChange={onChange} empty={null} shownEmpty={value === null} />;
}
