// Asks before a destructive action; the confirm button waits for the action to finish.
import { useState } from "react";
import { useTranslation } from "react-i18next";
import { useDialog } from "../../../core/shell/DialogProvider";

export function ConfirmDialog({
  title,
  description,
  confirmLabel,
  onConfirm,
}: {
  title: string;
  description?: string;
  confirmLabel: string;
  onConfirm: () => Promise<unknown> | void;
}) {
  const { t } = useTranslation();
  const { closeDialog } = useDialog();
  const [busy, setBusy] = useState(false);
  return (
    <div className="env-dialog" data-testid="confirm-dialog">
      <h2>{title}</h2>
      {description && <p className="dialog-lead">{description}</p>}
      <div className="dialog-actions">
        <button type="button" className="button" onClick={() => closeDialog()}>
          {t("cancel_action")}
        </button>
        <button
          type="button"
          className="button danger"
          disabled={busy}
          onClick={async () => {
            setBusy(true);
            closeDialog();
            await onConfirm();
          }}
        >
          {confirmLabel}
        </button>
      </div>
    </div>
  );
}
