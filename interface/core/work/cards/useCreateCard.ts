// Creating cards, for the column form and the new-card dialog alike. A card in a column appears
// at once as a temporary card (at the head, or at the end when the column holds its last page),
// takes the service's ids when the request answers, and goes away with the error toast when it
// fails. Subtasks and private cards are not on any board: their lists are refreshed afterwards.
import { useQueryClient, type QueryClient } from "@tanstack/react-query";
import type { TFunction } from "i18next";
import { useMemo } from "react";
import { useTranslation } from "react-i18next";
import { isServiceError } from "../../api/errors";
import {
  boardKeys,
  cardScopeKeys,
  columnPageKeys,
  pagedBoardKeys,
  type KeyId,
} from "../../query/keys";
import { notify } from "../../shell/toast";
import { patchBoardCaches, restoreBoardEntries, saveBoardEntries } from "../boardCacheStore";
import type { Environment, Pipeline, UserSummary } from "../types";
import { field, readId } from "../values";
import { temporaryCard } from "./newCard";
import { createCard, createPrivateCard, type CreatedCard } from "./requests";

export interface ColumnCardInput {
  environment: Pick<Environment, "id" | "name">;
  pipeline: Pick<Pipeline, "id" | "name" | "color">;
  title: string;
  description?: string | null;
  /** Shown on the temporary card; their ids are sent. */
  responsables?: UserSummary[];
  dueDate?: string | null;
  /** The head of the column, else its end. */
  top: boolean;
  /** Ask the service for the column's first page with the answer (the dialog does). */
  refreshBoard?: boolean;
}

export interface SubtaskCardInput {
  parentId: number;
  environmentId: number | null;
  title: string;
  description?: string | null;
  responsables?: number[];
  dueDate?: string | null;
}

export interface PrivateCardInput {
  title: string;
  description?: string | null;
  /** `yyyy-MM-dd` or "". */
  day: string;
  enterpriseId: number;
  /** The responsible user (the creator when no one else was chosen). */
  userId: number;
}

/** The copies of other views that a new card belongs in; refetched when in use. */
const OTHER_VIEWS = [
  cardScopeKeys.calendar,
  cardScopeKeys.allCards,
  cardScopeKeys.perDay,
  cardScopeKeys.inbox,
];

function failure(t: TFunction, error: unknown) {
  const description = isServiceError(error) && error.message ? error.message : undefined;
  notify.error(t("unable_to_create_a_card"), { description });
}

function refreshOtherViews(queryClient: QueryClient, extra: readonly (readonly unknown[])[] = []) {
  for (const queryKey of [...OTHER_VIEWS, ...extra])
    void queryClient.invalidateQueries({ queryKey });
}

/** Marks the board copies of one environment stale; refetched when the service sent no page. */
function refreshBoard(queryClient: QueryClient, environmentId: KeyId, refetch: boolean) {
  const refetchType = refetch ? "active" : "none";
  for (const queryKey of [
    boardKeys.environment(environmentId),
    columnPageKeys.environment(environmentId),
    pagedBoardKeys.of(environmentId),
  ])
    void queryClient.invalidateQueries({ queryKey, refetchType });
}

/** The creations, bound to a Query client, the signed-in user and a translation function. */
export function cardCreation(queryClient: QueryClient, userId: number, t: TFunction) {
  return {
    async inColumn(input: ColumnCardInput): Promise<CreatedCard | undefined> {
      const { environment, pipeline } = input;
      const title = input.title.trim();
      const responsables = input.responsables ?? [];
      const saved = saveBoardEntries(queryClient, environment.id);
      const item = temporaryCard(
        {
          title,
          description: input.description,
          dueDate: input.dueDate,
          responsables,
        },
        environment,
        pipeline,
      );
      // At the end of a column with further pages it is not drawn: it would be out of order.
      patchBoardCaches(queryClient, environment.id, {
        kind: "insert",
        pipelineId: pipeline.id,
        item,
        position: input.top ? 0 : null,
      });
      try {
        const created = await createCard({
          title,
          description: input.description ?? null,
          userId,
          pipelineId: pipeline.id,
          environmentId: environment.id,
          top: input.top,
          responsables: responsables.map((user) => user.id),
          dueDate: input.dueDate ?? null,
          refreshBoard: input.refreshBoard,
        });
        const cardId = created.cardId ?? item.card_id;
        const pivotId = created.cardPivotId ?? readId(field(created.item, "card_pivot_id"));
        patchBoardCaches(queryClient, environment.id, {
          kind: "update",
          cardId: item.card_id,
          fields: { id: cardId, uuid: created.uuid },
          placement: { card_id: cardId, card_pivot_id: pivotId ?? undefined },
        });
        notify.success(t("task_created_successfully"));
        refreshBoard(
          queryClient,
          environment.id,
          Boolean(input.refreshBoard) && !created.pipelineData,
        );
        refreshOtherViews(queryClient);
        return created;
      } catch (error) {
        restoreBoardEntries(queryClient, saved);
        patchBoardCaches(queryClient, environment.id, { kind: "remove", cardId: item.card_id });
        failure(t, error);
        return undefined;
      }
    },

    async subtask(input: SubtaskCardInput): Promise<CreatedCard | undefined> {
      try {
        const created = await createCard({
          title: input.title.trim(),
          description: input.description ?? null,
          userId,
          pipelineId: null,
          environmentId: input.environmentId,
          parentCardId: input.parentId,
          responsables: input.responsables ?? [],
          dueDate: input.dueDate ?? null,
        });
        notify.success(t("task_created_successfully"));
        // The parent's counters on the board and its subtask list change.
        refreshOtherViews(queryClient, [
          boardKeys.all,
          columnPageKeys.all,
          cardScopeKeys.subtasks,
          cardScopeKeys.history,
        ]);
        return created;
      } catch (error) {
        failure(t, error);
        return undefined;
      }
    },

    async private(input: PrivateCardInput): Promise<unknown> {
      try {
        const answer = await createPrivateCard({
          title: input.title.trim(),
          description: input.description ?? null,
          day: input.day,
          enterpriseId: input.enterpriseId,
          userId: input.userId,
        });
        notify.success(t("task_created_successfully"));
        refreshOtherViews(queryClient, [boardKeys.all]);
        return answer;
      } catch (error) {
        failure(t, error);
        return undefined;
      }
    },
  };
}

export type CardCreation = ReturnType<typeof cardCreation>;

/** The creations for the signed-in user; null while nobody is signed in. */
export function useCreateCard(userId: number | null): CardCreation | null {
  const queryClient = useQueryClient();
  const { t } = useTranslation();
  return useMemo(
    () => (userId === null ? null : cardCreation(queryClient, userId, t)),
    [queryClient, t, userId],
  );
}
