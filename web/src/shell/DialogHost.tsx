// Shows the first queued question or message as a modal.
import { useEffect, useSyncExternalStore } from "react";
import { translate } from "../i18n";
import { CONFIRM_LABELS, confirmKind, isDangerous } from "./dialogLabels";
import { answerDialog, attachDialogHost, currentDialog, subscribeDialogs, type DialogRequest } from "./dialogs";
import { Modal } from "./widgets/Modal";

export function DialogHost() {
  useEffect(() => attachDialogHost(), []);
  const req = useSyncExternalStore(subscribeDialogs, currentDialog, currentDialog);
  if (!req) return null;

  if (req.kind === "choice") return <ChoiceDialog req={req} />;
  const info = req.kind === "information";
  const kind = confirmKind(req.message);
  const danger = !info && (req.options.danger ?? isDangerous(kind));
  const title = req.options.title ??
    (info ? translate("تنبيه") : danger ? translate("انتبه") : translate("تأكيد"));
  const ok = req.options.ok ?? (info ? translate("حسناً") : translate(CONFIRM_LABELS[kind]));
  // Escape and the backdrop: a question is declined, a message acknowledged.
  const close = () => answerDialog(req.id, info);

  return (
    <Modal
      key={req.id}
      title={title}
      onClose={close}
      className="ask"
      footer={
        <>
          <button
            type="button"
            autoFocus
            className={"btn primary" + (danger ? " ask-danger" : "")}
            onClick={() => answerDialog(req.id, true)}
          >
            {ok}
          </button>
          {!info && (
            <button type="button" className="btn" onClick={() => answerDialog(req.id, false)}>
              {req.options.cancel ?? translate("إلغاء")}
            </button>
          )}
        </>
      }
    >
      <p className="ask-message">{req.message}</p>
    </Modal>
  );
}

function ChoiceDialog({ req }: { req: DialogRequest }) {
  return (
    <Modal
      key={req.id}
      title={req.options.title ?? translate("تأكيد")}
      onClose={() => answerDialog(req.id, null)}
      className="ask"
      footer={(req.choices ?? []).map((c, i) => (
        <button
          key={c.value}
          type="button"
          autoFocus={i === 0}
          className={"btn" + (i === 0 ? " primary" : "") + (c.danger ? " ask-danger" : "")}
          onClick={() => answerDialog(req.id, c.value)}
        >
          {c.label}
        </button>
      ))}
    >
      {req.message && <p className="ask-message">{req.message}</p>}
    </Modal>
  );
}
