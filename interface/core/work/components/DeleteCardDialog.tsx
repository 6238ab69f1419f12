// The confirmation before a card goes to the trash (several views open it).
import { useTranslation } from "react-i18next";
import { useDialog } from "../../shell/DialogProvider";
import "./cardDialogs.css";

export function DeleteCardDialog({ title, onConfirm }: { title: string; onConfirm: () => void }) {
  const { t } = useTranslation();
  const { closeDialog } = useDialog();
  return (
    <div className="card-dialog" data-testid="delete-card-dialog">
      <h2>{t("delete_card_title", "Excluir tarefa?")}</h2>
      <p>
        {t("delete_card_description", {
          defaultValue: "“{{title}}” irá para a lixeira, de onde pode ser restaurada.",
          title,
        })}
      </p>
      <div className="card-dialog-actions">
        <button type="button" className="button" onClick={() => closeDialog()}>
          {t("cancel")}
        </button>
        <button type="button" className="button danger" onClick={() => closeDialog(onConfirm)}>
          {t("exclude_item")}
        </button>
      </div>
    </div>
  );
}
