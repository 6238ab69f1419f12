// The card changes every view offers (board card faces, detail, list, calendar, my tasks), each
// through the optimistic protocol with its toasts: status, priority, due date, responsible
// members and delete.
import { useQueryClient, type QueryClient } from "@tanstack/react-query";
import { useMemo } from "react";
import { useTranslation } from "react-i18next";
import type { TFunction } from "i18next";
import { isServiceError } from "../../api/errors";
import { raiseWindowEvent, WINDOW_EVENTS } from "../../live/windowEvents";
import { boardKeys, cardScopeKeys, columnPageKeys, pagedBoardKeys } from "../../query/keys";
import { notify } from "../../shell/toast";
import { findBoardItem } from "../boardCache";
import { boardEntries, patchBoardCaches } from "../boardCacheStore";
import type { CardDeletedDetail } from "../cardEvents";
import { responsibleUserId, type CardStatus } from "../cards";
import { isRecord, readId } from "../values";
import { dayOf, dueDateBody, dueDateValue, nextPriority, statusChange } from "./changes";
import { dropCardCopies, patchCardCopies, refreshCardDetails } from "./copies";
import { DEFAULT_CARD_SCOPES, runOptimistic } from "./optimistic";
import {
  addResponsible,
  deleteCard,
  finishCard,
  handOverResponsibility,
  moveCardToEnvironment,
  moveUnderCard,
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

export interface EnvironmentMove {
  environmentId: number;
  pipelineId: number;
  /** The column the card leaves (its first visible placement's). */
  fromPipelineId: number | null;
  copyData: boolean;
  copyFiles: boolean;
}

/** The copies a move elsewhere takes the card out of, refetched afterwards. */
const MOVE_SCOPES = [
  boardKeys.all,
  columnPageKeys.all,
  pagedBoardKeys.all,
  cardScopeKeys.subtasks,
  cardScopeKeys.checklist,
];

/** The service's own words for a failure (`message`, else `error`), when it sent any. */
function serviceReason(error: unknown): string | undefined {
  if (isServiceError(error) && error.message) return error.message;
  const text = isRecord(error) ? error.error : undefined;
  return typeof text === "string" && text !== "" ? text : undefined;
}

/** The failure toast: the operation's text, the service's message as its description. */
function showFailure(title: string, error: unknown, fallback?: string) {
  notify.error(title, { description: serviceReason(error) ?? fallback });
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

    /** These members replace the responsible ones. */
    handOver(card: ActionCard, users: ResponsibleUser[]) {
      const next = users.map((user) => ({ user_id: user.id, name: user.name, user }));
      return runOptimistic(queryClient, {
        scopes: ALL_SCOPES,
        patch: () => patchCardCopies(queryClient, ref(card), { responsable: next }),
        send: () =>
          handOverResponsibility(
            card.id,
            users.map((user) => user.id),
          ),
        onSuccess: () => notify.success(t("responsible_updated_success")),
        onFailure: fail(t("responsible_updated_error")),
      });
    },

    /** To a column of another environment (a subtask leaves its parent's list). */
    moveToEnvironment(card: ActionCard, move: EnvironmentMove) {
      const isSubtask = readId(card.parent_card_id) !== null;
      return runOptimistic(queryClient, {
        scopes: [...ALL_SCOPES, pagedBoardKeys.all],
        patch: () => dropCardCopies(queryClient, ref(card)),
        send: () =>
          moveCardToEnvironment({
            cardId: card.id,
            pipelineId: move.pipelineId,
            environmentId: move.environmentId,
            isSubtask,
            copyData: move.copyData,
            copyFiles: move.copyFiles,
          }),
        onSuccess: () => {
          raiseWindowEvent(WINDOW_EVENTS.cardMovedEnvironment, {
            cardId: card.id,
            fromPipelineId: move.fromPipelineId,
            toPipelineId: move.pipelineId,
          });
          // Its open details (and its parent's, which counts it) show where it is now.
          refreshCardDetails(queryClient, [ref(card), { id: card.parent_card_id }]);
          notify.success("Tarefa movida com sucesso!");
        },
        onFailure: (error) => showFailure("Falha ao mover tarefa", error, "Erro ao mover tarefa."),
        stale: [...MOVE_SCOPES, cardScopeKeys.inbox, cardScopeKeys.history],
      });
    },

    /** Under another card, as its last subtask (it leaves the board). */
    moveUnder(card: ActionCard, parentId: number) {
      return runOptimistic(queryClient, {
        scopes: [...ALL_SCOPES, pagedBoardKeys.all],
        patch: () => dropCardCopies(queryClient, ref(card)),
        send: () => moveUnderCard(card.id, parentId),
        onSuccess: () => {
          raiseWindowEvent(WINDOW_EVENTS.cardDeleted, { card_id: card.id });
          refreshCardDetails(queryClient, [
            ref(card),
            { id: card.parent_card_id },
            { id: parentId },
          ]);
          notify.success(t("task_move_successfully"));
        },
        onFailure: (error) => showFailure("Falha ao mover tarefa", error, "Erro ao mover tarefa."),
        stale: [...MOVE_SCOPES, cardScopeKeys.inbox, cardScopeKeys.history],
      });
    },

    /** To the trash, with its subtasks and checklist items. */
    remove(card: ActionCard) {
      // The open views hear of it: gone at once, and back (at the head of its column) if refused.
      const item = findBoardItem(boardEntries(queryClient, null), card.id);
      const deleted: CardDeletedDetail = {
        card_id: card.id,
        pipeline_id: readId(item?.pipeline_id),
      };
      return runOptimistic(queryClient, {
        scopes: [...ALL_SCOPES, pagedBoardKeys.all],
        patch: () => {
          patchBoardCaches(queryClient, null, { kind: "remove", cardId: card.id });
          raiseWindowEvent(WINDOW_EVENTS.cardDeleted, deleted);
        },
        send: () => deleteCard(card.id, true),
        onSuccess: () => notify.success(t("task_deleted_successfully")),
        onFailure: (error) => {
          showFailure(t("error_deleting_task", "Erro ao excluir a tarefa"), error);
          raiseWindowEvent(WINDOW_EVENTS.cardDeletedFailed, { ...deleted, item });
        },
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
