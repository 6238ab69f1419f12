// Deleting a field with its values, after a confirmation (the settings panel and the detail ask
// in their own words).
import "../components/cardDialogs.css";
import { useQueryClient } from "@tanstack/react-query";
import { useCallback } from "react";
import { useTranslation } from "react-i18next";
import { isServiceError } from "../../api/errors";
import { useDialog } from "../../shell/DialogProvider";
import { notify } from "../../shell/toast";
import { deleteField } from "./definitionRequests";
import { refetchAfterFieldChange } from "./fieldCaches";
import type { FieldDefinition } from "./fieldModel";

function FieldDeleteDialog({
  question,
  name,
  onConfirm,
}: {
  question: string;
  name: string;
  onConfirm: () => void;
}) {
  const { t } = useTranslation();
  const { closeDialog } = useDialog();
  return (
    <div className="card-dialog" data-testid="delete-field-dialog">
      <h2>{name}</h2>
      <p>{question}</p>
      <div className="card-dialog-actions">
        <button type="button" className="button" onClick={() => closeDialog()}>
          {t("cancel_text")}
        </button>
        <button type="button" className="button danger" onClick={() => closeDialog(onConfirm)}>
          {t("delete_text")}
        </button>
      </div>
    </div>
  );
}

/** Asks `question`, then deletes the field; the definitions and boards are fetched again. */
export function useDeleteField(environmentId: number | null) {
  const { t } = useTranslation();
  const { openDialog } = useDialog();
  const queryClient = useQueryClient();
  return useCallback(
    (definition: Pick<FieldDefinition, "id" | "name">, question: string) =>
      openDialog({
        id: "delete-field",
        content: (
          <FieldDeleteDialog
            question={question}
            name={definition.name}
            onConfirm={() => {
              void deleteField(definition.id)
                .then(() => notify.success(t("field_deleted_successfully")))
                .catch((failure: unknown) =>
                  notify.error(
                    isServiceError(failure) ? failure.message : t("an_unexpected_error_occurred"),
                  ),
                )
                .finally(() => refetchAfterFieldChange(queryClient, environmentId ?? 0));
            }}
          />
        ),
      }),
    [environmentId, openDialog, queryClient, t],
  );
}
