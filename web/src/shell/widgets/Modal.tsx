// The modal dialog of every screen (also as a side sheet). Only the topmost open dialog answers
// Escape, so a question shown over a dialog closes alone.
import { useId, useLayoutEffect, useRef, type ReactNode } from "react";
import { createPortal } from "react-dom";
import { translate } from "../../i18n";

const open: symbol[] = [];

/** Escape closes the dialog that calls this while it is the topmost one open. */
export function useEscapeCloses(onClose: () => void): void {
  const closeRef = useRef(onClose);
  closeRef.current = onClose;
  // Listening from the commit, not after the paint: an Escape pressed as soon as the dialog shows closes it.
  useLayoutEffect(() => {
    const me = Symbol("modal");
    open.push(me);
    const onKey = (e: KeyboardEvent) => {
      if (e.key !== "Escape" || open[open.length - 1] !== me) return;
      e.preventDefault();
      closeRef.current();
    };
    window.addEventListener("keydown", onKey);
    return () => {
      window.removeEventListener("keydown", onKey);
      open.splice(open.indexOf(me), 1);
    };
  }, []);
}

export interface ModalProps {
  title: ReactNode;
  children?: ReactNode;
  footer?: ReactNode;
  onClose: () => void;
  wide?: boolean;
  side?: boolean;
  // Drawn over every dialog already open (side sheets included), for one that can open at any time.
  above?: boolean;
  className?: string;
}

export function Modal({ title, children, footer, onClose, wide, side, above, className }: ModalProps) {
  const titleId = useId();
  const pressedOnBackdrop = useRef(false);
  useEscapeCloses(onClose);

  const dialog = (
    <div
      className={"modal-backdrop" + (side ? " side" : "")}
      onMouseDown={(e) => { pressedOnBackdrop.current = e.target === e.currentTarget; }}
      onClick={(e) => {
        // A press that began inside the dialog and ended out here is a text selection, not a close.
        if (e.target === e.currentTarget && pressedOnBackdrop.current) onClose();
        pressedOnBackdrop.current = false;
      }}
    >
      <div
        role="dialog"
        aria-modal="true"
        aria-labelledby={titleId}
        className={["modal", wide ? "wide" : "", side ? "side" : "", className ?? ""].filter(Boolean).join(" ")}
      >
        <header className="modal-head">
          <h3 id={titleId}>{title}</h3>
          <button type="button" className="modal-x" aria-label={translate("إغلاق")} onClick={onClose}>✕</button>
        </header>
        <div className="modal-body">{children}</div>
        {footer && <footer className="modal-foot">{footer}</footer>}
      </div>
    </div>
  );
  return side || above ? createPortal(dialog, document.body) : dialog;
}
