// Deleting a column: the service refuses a column that still holds cards (nothing disappears
// with it), so the dialog reads the column's size first. An empty column gets the confirmation;
// one with cards says how many it holds and that they must be moved or deleted first, and offers
// no delete that could only fail. The board and the environment's settings panel both open it,
// each with its own words for the confirmation.
import { useQuery } from "@tanstack/react-query";
import { useCallback } from "react";
import { useTranslation } from "react-i18next";
import { cardDestinationKeys } from "../../query/keys";
import { useDialog } from "../../shell/DialogProvider";
import { fetchAllPipelines } from "../cards/destinations";
import type { Pipeline } from "../types";
import { heldCards, withoutPermanence } from "./deleteColumnTexts";
import "./cardDialogs.css";

export interface ColumnDeleteQuestion {
  title: string;
  description: string;
}

export interface DeleteColumnProps {
  pipeline: Pipeline;
  environmentId: number;
  /** The confirmation of an empty column; the trash's words (without permanence) by default. */
  question?: ColumnDeleteQuestion;
  onConfirm: () => void;
}

/** Opens the dialog for one column. */
export function useDeleteColumnDialog(): (props: DeleteColumnProps) => void {
  const { openDialog } = useDialog();
  return useCallback(
    (props: DeleteColumnProps) =>
      openDialog({ id: "delete-column", content: <DeleteColumnDialog {...props} /> }),
    [openDialog],
  );
}

export function DeleteColumnDialog({
  pipeline,
  environmentId,
  question,
  onConfirm,
}: DeleteColumnProps) {
  const { t } = useTranslation();
  const { closeDialog } = useDialog();
  // The board's own totals follow its filters; the column list counts every card. Read afresh:
  // cards may have come or gone since the list was read.
  const columns = useQuery({
    queryKey: cardDestinationKeys.pipelines(environmentId),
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
  const asked = question ?? {
    title: t("trash_confirm_delete_column_title_single", { name: pipeline.name }),
    description: withoutPermanence(t("trash_confirm_delete_column_description_single")),
  };
  return (
    <div className="board-dialog" data-testid="delete-column-dialog">
      <h2>{asked.title}</h2>
      <p>{asked.description}</p>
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
