// The card changes every view offers (board card faces, detail, list, calendar, my tasks), each
// through the optimistic protocol with its toasts: status, priority, due date, responsible
// members and delete.
import { useQueryClient, type QueryClient } from "@tanstack/react-query";
import { useMemo } from "react";
import { useTranslation } from "react-i18next";
import type { TFunction } from "i18next";
import { isServiceError } from "../../api/errors";
import { boardKeys, cardScopeKeys, columnPageKeys, pagedBoardKeys } from "../../query/keys";
import { notify } from "../../shell/toast";
import { patchBoardCaches } from "../boardCacheStore";
import { responsibleUserId, type CardStatus } from "../cards";
import { readId } from "../values";
import { dayOf, dueDateBody, dueDateValue, nextPriority, statusChange } from "./changes";
import { patchCardCopies } from "./copies";
import { DEFAULT_CARD_SCOPES, runOptimistic } from "./optimistic";
import {
  addResponsible,
  deleteCard,
  finishCard,
  removeResponsible,
  setCardDates,
  setCardPriority,
} from "./requests";

/** What the actions need of a card (a board item's nested card, a detail's, a subtask row). */
export interface ActionCard {
  id: number;
  uuid?: string | null;
  priority?: unknown;
  parent_card_id?: unknown;
  responsable?: unknown;
}

export interface ResponsibleUser {
  id: number;
  name: string;
  email?: string;
  profile_photo_path?: string | null;
}

const ALL_SCOPES = [
  ...DEFAULT_CARD_SCOPES,
  cardScopeKeys.subtasks,
  cardScopeKeys.checklist,
  cardScopeKeys.inbox,
];

/** The failure toast: the operation's text, the service's message as its description. */
function showFailure(title: string, error: unknown) {
  const description = isServiceError(error) && error.message ? error.message : undefined;
  notify.error(title, { description });
}

/** The actions, bound to a Query client and a translation function (testable without React). */
export function cardActions(
  queryClient: QueryClient,
  t: TFunction,
  now: () => Date = () => new Date(),
) {
  const ref = (card: ActionCard) => ({ id: card.id, uuid: card.uuid ?? undefined });
  const fail = (title: string) => (error: unknown) => showFailure(title, error);

  return {
    setStatus(card: ActionCard, target: CardStatus, iso = false) {
      const change = statusChange(target, now(), iso);
      return runOptimistic(queryClient, {
        scopes: ALL_SCOPES,
        patch: () =>
          patchCardCopies(queryClient, ref(card), {
            date_conclusion: change.date_conclusion,
            progress: change.progress,
          }),
        send: () => finishCard(card.id, change.date_conclusion, change.progress),
        onSuccess: () => notify.success(t(change.labelKey)),
        onFailure: fail(t("error_updating_task_status")),
        stale: [...ALL_SCOPES],
      });
    },

    setPriority(card: ActionCard, chosen: string | null) {
      const priority = nextPriority(card.priority, chosen);
      return runOptimistic(queryClient, {
        scopes: ALL_SCOPES,
        patch: () => patchCardCopies(queryClient, ref(card), { priority }),
        send: () => setCardPriority(card.id, priority, readId(card.parent_card_id)),
        onSuccess: () => notify.success(t("priority_updated_successfully")),
        onFailure: fail(t("priority_updated_error", "Erro ao atualizar a prioridade")),
      });
    },

    /** A picked day (null clears), at the current time of day. */
    setDueDate(card: ActionCard, day: Date | null) {
      const due = day ? dueDateValue(day, now()) : null;
      return runOptimistic(queryClient, {
        scopes: ALL_SCOPES,
        patch: () => patchCardCopies(queryClient, ref(card), { due_date: due, date: dayOf(due) }),
        send: () => setCardDates(card.id, dueDateBody(due)),
        onSuccess: () => notify.success(t("success_edit_date")),
        onFailure: fail(t("error_updating_date")),
        stale: [
          boardKeys.all,
          columnPageKeys.all,
          cardScopeKeys.history,
          cardScopeKeys.inbox,
          cardScopeKeys.perDay,
          cardScopeKeys.calendar,
          cardScopeKeys.subtasks,
        ],
        refetch: false,
      });
    },

    /** Adds the member, or removes them when they already are responsible. */
    toggleResponsible(card: ActionCard, user: ResponsibleUser, enterpriseId: number) {
      const links = Array.isArray(card.responsable) ? (card.responsable as unknown[]) : [];
      const present = links.some((link) => responsibleUserId(link) === user.id);
      const next = present
        ? links.filter((link) => responsibleUserId(link) !== user.id)
        : [...links, { id: -Date.now(), user_id: user.id, name: user.name, user }];
      return runOptimistic(queryClient, {
        scopes: ALL_SCOPES,
        patch: () => patchCardCopies(queryClient, ref(card), { responsable: next }),
        send: () =>
          present
            ? removeResponsible(card.id, user.id)
            : addResponsible(card.id, user.id, enterpriseId),
        onSuccess: () =>
          notify.success(
            present
              ? t("responsible_successfully_removed")
              : t("responsible_allocated_successfully"),
          ),
        onFailure: fail(
          present ? t("error_removing_responsible") : t("error_allocating_responsible_task"),
        ),
      });
    },

    /** To the trash, with its subtasks and checklist items. */
    remove(card: ActionCard) {
      return runOptimistic(queryClient, {
        scopes: [...ALL_SCOPES, pagedBoardKeys.all],
        patch: () => patchBoardCaches(queryClient, null, { kind: "remove", cardId: card.id }),
        send: () => deleteCard(card.id, true),
        onSuccess: () => notify.success(t("task_deleted_successfully")),
        onFailure: fail(t("error_deleting_task", "Erro ao excluir a tarefa")),
        stale: [...ALL_SCOPES, cardScopeKeys.perDay, cardScopeKeys.calendar],
      });
    },
  };
}

export type CardActions = ReturnType<typeof cardActions>;

export function useCardActions(): CardActions {
  const queryClient = useQueryClient();
  const { t } = useTranslation();
  return useMemo(() => cardActions(queryClient, t), [queryClient, t]);
}
