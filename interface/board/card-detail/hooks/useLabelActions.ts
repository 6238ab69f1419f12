// A card's labels from the detail: switch on, switch off, and create-and-switch-on in one step,
// each optimistic on every copy of the card (board, detail, lists), with its toast; the card's
// labels are then announced with "card-updated" and the lists refetched.
import { useQueryClient } from "@tanstack/react-query";
import { useMemo } from "react";
import { useTranslation } from "react-i18next";
import { isServiceError } from "../../../core/api/errors";
import { raiseWindowEvent, WINDOW_EVENTS } from "../../../core/live/windowEvents";
import { cardScopeKeys } from "../../../core/query/keys";
import { notify } from "../../../core/shell/toast";
import { cardLabels } from "../../../core/work/cards";
import { patchCardCopies } from "../../../core/work/cards/copies";
import {
  DEFAULT_CARD_SCOPES,
  DEFAULT_STALE_SCOPES,
  runOptimistic,
} from "../../../core/work/cards/optimistic";
import { activateLabel, createLabel, deactivateLabel } from "../api/requests";
import { cardDetailFeatureKeys } from "../api/keys";
import type { DetailCard, Label } from "../api/types";
import { randomLabelColour } from "../logic/fields";

type Association = { id: number; label_card_id: number; label_card: Label };

function associationsOf(card: DetailCard): Association[] {
  return cardLabels(card).map((l) => ({
    id: l.associationId ?? 0,
    label_card_id: l.labelId,
    label_card: { id: l.labelId, name: l.name, color: l.color ?? "" },
  }));
}

const SCOPES = [...DEFAULT_CARD_SCOPES, cardScopeKeys.subtasks, cardScopeKeys.checklist];

export function useLabelActions(card: DetailCard, environmentId: number | null) {
  const queryClient = useQueryClient();
  const { t } = useTranslation();
  return useMemo(() => {
    const ref = { id: card.id, uuid: card.uuid };
    const setLabels = (next: Association[]) =>
      patchCardCopies(queryClient, ref, { label_cards_active: next });
    const fail = (title: string) => (error: unknown) =>
      notify.error(title, { description: isServiceError(error) ? error.message : undefined });
    const after = (labels: Association[]) => {
      raiseWindowEvent(WINDOW_EVENTS.cardUpdated, {
        card_id: card.id,
        id: card.id,
        label_cards_active: labels,
      });
      if (environmentId !== null)
        void queryClient.invalidateQueries({
          queryKey: cardDetailFeatureKeys.labels(environmentId),
        });
    };
    const stale = [...DEFAULT_STALE_SCOPES, cardScopeKeys.subtasks, cardScopeKeys.checklist];

    return {
      async switchOn(label: Label) {
        const next = [
          ...associationsOf(card),
          { id: -Date.now(), label_card_id: label.id, label_card: label },
        ];
        await runOptimistic(queryClient, {
          scopes: SCOPES,
          patch: () => setLabels(next),
          send: () => activateLabel(label.id, card.id),
          onSuccess: () => notify.success(t("label_activated_successfully")),
          onFailure: fail(t("something_went_wrong")),
          stale,
        });
        after(next);
      },
      async switchOff(associationId: number, labelId: number) {
        const next = associationsOf(card).filter((a) => a.label_card_id !== labelId);
        await runOptimistic(queryClient, {
          scopes: SCOPES,
          patch: () => setLabels(next),
          send: () => deactivateLabel(associationId),
          onSuccess: () => notify.success(t("label_successfully_removed")),
          onFailure: fail(t("something_went_wrong")),
          stale,
        });
        after(next);
      },
      async createAndSwitchOn(name: string) {
        if (environmentId === null) return;
        const colour = randomLabelColour();
        const temporary: Label = {
          id: -Date.now(),
          name,
          color: colour,
          environment_id: environmentId,
        };
        const next = [
          ...associationsOf(card),
          { id: temporary.id, label_card_id: temporary.id, label_card: temporary },
        ];
        await runOptimistic(queryClient, {
          scopes: SCOPES,
          patch: () => setLabels(next),
          send: async () => {
            const label = await createLabel({ name, color: colour, environmentId, sort: 0 });
            await activateLabel(label.id, card.id);
            return label;
          },
          onSuccess: () => notify.success(t("label_created_and_activated_successfully")),
          onFailure: fail(t("something_went_wrong")),
          stale,
        });
        after(next);
      },
    };
  }, [card, environmentId, queryClient, t]);
}
