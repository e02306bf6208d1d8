// A labelled form field with its help tip. Screens register the help of their fields by key.
import type { ReactNode } from "react";

const fieldHelp = new Map<string, string>();

export function registerFieldHelp(key: string, text: string): void {
  fieldHelp.set(key, text);
}

export function Field({ label, htmlFor, help, field, children }: {
  label: ReactNode;
  htmlFor?: string;
  help?: string;
  field?: string;
  children?: ReactNode;
}) {
  const tip = help ?? (field !== undefined ? fieldHelp.get(field) : undefined);
  return (
    <div className="field">
      <label htmlFor={htmlFor}>
        {label}
        {tip && <span className="field-help" data-tip={tip} aria-label={tip}>?</span>}
      </label>
      {children}
    </div>
  );
}
