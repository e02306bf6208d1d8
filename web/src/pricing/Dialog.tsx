// The frame of the pricing dialogs: a modal box with its title and a close button.

import type { ReactNode } from "react";
import type { Translate } from "./external";

export function Dialog({ title, onClose, children, t, className }: { title: string; onClose: () => void; children: ReactNode; t: Translate; className?: string }) {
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

