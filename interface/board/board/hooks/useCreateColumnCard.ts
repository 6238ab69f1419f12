// Adding a card from a column's form: a temporary card appears at once (at the top, or at the
// bottom when the column has no further pages), takes the service's ids when the request
// answers, and goes away with an error toast when it fails.
import { useQueryClient } from "@tanstack/react-query";
import { useCallback } from "react";
import { useTranslation } from "react-i18next";
import { boardKeys } from "../../../core/query/keys";
import { notify } from "../../../core/shell/toast";
import {
  patchBoardCaches,
  restoreBoardEntries,
  saveBoardEntries,
} from "../../../core/work/boardCacheStore";
import { createCard } from "../../../core/work/cards/requests";
import { temporaryCardIds } from "../../../core/work/temporaryIds";
import type { CardPivot, Environment, Pipeline } from "../../../core/work/types";
import { field, readId } from "../../../core/work/values";

export function temporaryCard(
  title: string,
  environment: Pick<Environment, "id" | "name">,
  pipeline: Pick<Pipeline, "id" | "name" | "color">,
  random?: number,
): CardPivot {
  const ids = temporaryCardIds(random);
  return {
    card_id: ids.card_id,
    card_pivot_id: ids.card_pivot_id,
    pipeline_id: pipeline.id,
    sort_card: 0,
    default_environment: environment.id,
    environment_id: environment.id,
    card: {
      id: ids.id,
      uuid: ids.uuid,
      title,
      pipeline_id: pipeline.id,
      responsable: [],
      label_cards_active: [],
      inputs: [],
      card_pivots: [
        {
          environment_id: environment.id,
          environment: { id: environment.id, name: environment.name },
          column: { id: pipeline.id, name: pipeline.name, color: pipeline.color ?? null },
          default_environment: environment.id,
        },
      ],
    },
  };
}

export function useCreateColumnCard(environment: Environment, userId: number | null) {
  const { t } = useTranslation();
  const queryClient = useQueryClient();

  return useCallback(
    async (pipeline: Pipeline, title: string, top: boolean) => {
      if (userId === null) return;
      const saved = saveBoardEntries(queryClient, environment.id);
      const item = temporaryCard(title, environment, pipeline);
      // At the bottom of a column with further pages it is not drawn: it would be out of order.
      patchBoardCaches(queryClient, environment.id, {
        kind: "insert",
        pipelineId: pipeline.id,
        item,
        position: top ? 0 : null,
      });
      try {
        const created = await createCard({
          title,
          userId,
          pipelineId: pipeline.id,
          environmentId: environment.id,
          top,
        });
        const cardId = created.cardId;
        const pivotId = created.cardPivotId ?? readId(field(created.item, "card_pivot_id"));
        patchBoardCaches(queryClient, environment.id, {
          kind: "update",
          cardId: item.card_id,
          fields: { id: cardId ?? item.card_id, uuid: created.uuid },
          placement: { card_id: cardId ?? item.card_id, card_pivot_id: pivotId ?? undefined },
        });
        notify.success(t("task_created_successfully"));
      } catch {
        restoreBoardEntries(queryClient, saved);
        patchBoardCaches(queryClient, environment.id, { kind: "remove", cardId: item.card_id });
        notify.error("Erro ao criar tarefa");
      } finally {
        void queryClient.invalidateQueries({
          queryKey: boardKeys.environment(environment.id),
          refetchType: "none",
        });
      }
    },
    [environment, queryClient, t, userId],
  );
}
