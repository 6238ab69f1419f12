// Saving one field value of a card: what the rules say to send (a write, a clear or nothing),
// holding the page while it is sent, then every copy of the card is refetched. A failure is told
// in a toast and thrown, so the editor puts its previous value back.
import { useQueryClient } from "@tanstack/react-query";
import { useCallback } from "react";
import { useTranslation } from "react-i18next";
import { isServiceError } from "../../api/errors";
import { fieldValueKeys } from "../../query/keys";
import { holdWhile } from "../../shell/leaveGuard";
import { notify } from "../../shell/toast";
import { DEFAULT_STALE_SCOPES } from "../cards/optimistic";
import { clearFieldValue, saveFieldValue } from "./fieldRequests";
import { planSave, type FieldDefinition, type FieldValue } from "./fieldModel";

export interface FieldCard {
  id: number;
  uuid: string;
}

export function useFieldSave(card: FieldCard) {
  const queryClient = useQueryClient();
  const { t } = useTranslation();

  const refresh = useCallback(() => {
    for (const queryKey of [...DEFAULT_STALE_SCOPES, fieldValueKeys.ofCard(card.id)])
      void queryClient.invalidateQueries({ queryKey });
  }, [queryClient, card.id]);

  const save = useCallback(
    async (definition: FieldDefinition, next: FieldValue, stored: FieldValue) => {
      const plan = planSave(definition.type, next, stored);
      try {
        if (plan.kind === "nothing") return;
        await holdWhile(() =>
          plan.kind === "clear"
            ? clearFieldValue(plan.contentId)
            : saveFieldValue({
                cardId: card.id,
                inputId: definition.id,
                contentId: stored.contentId,
                content: plan.content,
                optionId: plan.optionId,
                relationCardId: plan.relationCardId,
                relationEnvironmentId: plan.relationEnvironmentId,
              }),
        );
      } catch (failure) {
        notify.error(isServiceError(failure) ? failure.message : t("an_unexpected_error_occurred"));
        throw failure;
      } finally {
        refresh();
      }
    },
    [card.id, refresh, t],
  );

  return { save, refresh };
}
