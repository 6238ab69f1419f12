// Deleting a column: the service refuses a column that still holds cards (nothing disappears
// with it), so the dialog reads the column's size first. An empty column gets the confirmation;
// one with cards says how many it holds and that they must be moved or deleted first, and offers
// no delete that could only fail.
import { useQuery } from "@tanstack/react-query";
import { useTranslation } from "react-i18next";
import { useDialog } from "../../../core/shell/DialogProvider";
import type { Pipeline } from "../../../core/work/types";
import { boardListKeys } from "../api/keys";
import { fetchAllPipelines } from "../api/requests";
import { heldCards, withoutPermanence } from "./deleteColumnTexts";

export function DeleteColumnDialog({
  pipeline,
  environmentId,
  onConfirm,
}: {
  pipeline: Pipeline;
  environmentId: number;
  onConfirm: () => void;
}) {
  const { t } = useTranslation();
  const { closeDialog } = useDialog();
  // The board's own totals follow its filters; the column list counts every card. Read afresh:
  // cards may have come or gone since the list was read.
  const columns = useQuery({
    queryKey: boardListKeys.allPipelines(environmentId),
    queryFn: () => fetchAllPipelines(environmentId),
    refetchOnMount: "always",
  });
  const listed = columns.data?.find((column) => column.id === pipeline.id);
  const checking = columns.isFetching && !columns.isError;
  const held = heldCards(listed ?? pipeline);

  if (!checking && held > 0) {
    return (
      <div className="board-dialog" data-testid="delete-column-dialog" data-holds-cards={held}>
        <h2>{t("column_not_empty_title", { name: pipeline.name })}</h2>
        <p>{t("column_holds_cards", { count: held })}</p>
        <div className="dialog-actions">
          <button type="button" className="button" onClick={() => closeDialog()}>
            {t("understood_text")}
          </button>
        </div>
      </div>
    );
  }
  return (
    <div className="board-dialog" data-testid="delete-column-dialog">
      <h2>{t("trash_confirm_delete_column_title_single", { name: pipeline.name })}</h2>
      <p>{withoutPermanence(t("trash_confirm_delete_column_description_single"))}</p>
      <div className="dialog-actions">
        <button type="button" className="button" onClick={() => closeDialog()}>
          {t("cancel_text", "Cancelar")}
        </button>
        <button
          type="button"
          className="button danger"
          disabled={checking}
          onClick={() => closeDialog(onConfirm)}
        >
          {t("exclude_item")}
        </button>
      </div>
    </div>
  );
}
