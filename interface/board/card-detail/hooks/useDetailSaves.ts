// Saving the detail's own fields (title, e-mail, phone, description): PUT /card/{id} with every
// current value of the card, through the card operations' optimistic protocol. The due date
// always travels as it is, so a rename never loses it.
import { useQueryClient } from "@tanstack/react-query";
import { useMemo } from "react";
import { useTranslation } from "react-i18next";
import { isServiceError } from "../../../core/api/errors";
import { useAuth } from "../../../core/session/AuthProvider";
import { notify } from "../../../core/shell/toast";
import { patchCardCopies } from "../../../core/work/cards/copies";
import { runOptimistic } from "../../../core/work/cards/optimistic";
import { updateCard } from "../../../core/work/cards/requests";
import type { DetailCard } from "../api/types";

/** The body of a panel or header save: every current value, then the change. */
export function cardUpdateBody(
  card: DetailCard,
  change: Record<string, unknown>,
  userId: number | null,
): Record<string, unknown> {
  return {
    title: card.title ?? "",
    email: card.email ?? null,
    phone: card.phone ?? null,
    description: card.description ?? null,
    priority: card.priority ?? null,
    pipeline_id: card.pipeline_id ?? null,
    date_conclusion: card.date_conclusion ?? null,
    date: card.date ?? null,
    due_date: card.due_date ?? null,
    parent_card_id: card.parent_card_id ?? null,
    user_id: userId,
    ...change,
  };
}

export function useDetailSaves() {
  const queryClient = useQueryClient();
  const { t } = useTranslation();
  const { user } = useAuth();
  const userId = user?.id ?? null;
  return useMemo(
    () => ({
      /** Saves `change` (fields of the card) when it differs from the card. */
      save(card: DetailCard, change: Record<string, unknown>) {
        const differs = Object.entries(change).some(([name, value]) => card[name] !== value);
        if (!differs) return Promise.resolve(undefined);
        return runOptimistic(queryClient, {
          patch: () => patchCardCopies(queryClient, { id: card.id, uuid: card.uuid }, change),
          send: () => updateCard(card.id, cardUpdateBody(card, change, userId)),
          onFailure: (error) =>
            notify.error(t("something_went_wrong"), {
              description: isServiceError(error) ? error.message : undefined,
            }),
        });
      },
    }),
    [queryClient, t, userId],
  );
}
