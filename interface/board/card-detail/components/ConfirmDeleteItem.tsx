// The confirmation before an item of the detail (a checklist item, a related card) is deleted.
import { useTranslation } from "react-i18next";
import { useDialog } from "../../../core/shell/DialogProvider";
import "../../../core/work/components/cardDialogs.css";

export function ConfirmDeleteItem({ onConfirm }: { onConfirm: () => void }) {
  const { t } = useTranslation();
  const { closeDialog } = useDialog();
  return (
    <div className="board-dialog" data-testid="confirm-delete-item">
      <p>{t("do_you_really_want_to_delete_the_item")}</p>
      <div className="dialog-actions">
        <button type="button" className="button" onClick={() => closeDialog()}>
          {t("cancel_text")}
        </button>
        <button type="button" className="button danger" onClick={() => closeDialog(onConfirm)}>
          {t("exclude_item")}
        </button>
      </div>
    </div>
  );
}
