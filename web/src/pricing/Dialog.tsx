// The frame of the pricing dialogs: a modal box with its title and a close button.

import { useState, type ReactNode } from "react";
import type { Translate } from "./external";
import { errorMessage } from "../shell/api";
import { useEscapeCloses } from "../shell/widgets/Modal";

export function Dialog({ title, onClose, children, t, className }: { title: string; onClose: () => void; children: ReactNode; t: Translate; className?: string }) {
  useEscapeCloses(onClose);
  return (
    <div className="dialog-backdrop">
      <div role="dialog" aria-modal="true" aria-label={title} className={className ? `dialog ${className}` : "dialog"}>
        <h2>{title}</h2>
        {children}
        <button type="button" className="close" onClick={onClose}>
          {t("إغلاق")}
        </button>
      </div>
    </div>
  );
}


/** Work a dialog starts with its button: busy while it runs; a failure stays in the dialog as its message. */
export function useDialogWork(): { busy: boolean; error: string | null; start: (work: () => Promise<unknown>) => Promise<void> } {
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const start = async (work: () => Promise<unknown>) => {
    setBusy(true);
    setError(null);
    try {
      await work();
    } catch (failure) {
      setError(errorMessage(failure));
    } finally {
      setBusy(false);
    }
  };
  return { busy, error, start };
}

export function DialogError({ error }: { error: string | null }) {
  if (!error) return null;
  return (
    <p className="error" role="alert">
      {error}
    </p>
  );
}
