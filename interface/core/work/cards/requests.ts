// Request functions of every card operation; each answers the reply body or throws the
// service error record.
import { api } from "../../api/client";
import { bodyOf } from "../../api/request";
import { field, isRecord, readId } from "../values";

const path = (template: string, ...ids: (number | string)[]) => {
  let result = template;
  for (const id of ids) result = result.replace(/\{\w+\}/, encodeURIComponent(String(id)));
  return result;
};

/** The board's refresh fields: the reply then carries the first page of the card's column. */
export const BOARD_REFRESH_FIELDS = {
  refresh_pipeline: true,
  list_page: 1,
  list_per_page: 20,
  list_order: "asc",
  list_sort_by: "sort",
  search: "",
  filters: {},
} as const;

export interface NewCard {
  title: string;
  description?: string | null;
  userId: number;
  pipelineId: number | null;
  environmentId: number | null;
  parentCardId?: number | null;
  checklist?: boolean;
  top?: boolean;
  responsables?: number[];
  dueDate?: string | null;
  refreshBoard?: boolean;
}

export interface CreatedCard {
  cardId: number | null;
  cardPivotId: number | null;
  uuid: string | null;
  /** The reply's `card` (the card with its placement ids), as the board inserts it. */
  item: Record<string, unknown> | null;
  /** The first page of the column after the insertion, when the board asked for it. */
  pipelineData: unknown;
}

/**
 * POST /card. A new card is pending: `date_conclusion` is always null (sending the due date
 * there would create it completed).
 */
export async function createCard(card: NewCard): Promise<CreatedCard> {
  const responsables = card.responsables ?? [];
  const due = card.dueDate ?? null;
  const body = await bodyOf(
    api.post<unknown>("/card", {
      title: card.title,
      description: card.description ?? null,
      user_id: card.userId,
      pipeline_id: card.pipelineId,
      environment_id: card.environmentId,
      parent_card_id: card.parentCardId ?? null,
      checklist: card.checklist ? 1 : 0,
      isResponsable: responsables.length > 0 ? true : null,
      top: card.top ?? false,
      annotation: null,
      responsables,
      due_date: due,
      date: due ? due.split(" ")[0] : null,
      date_conclusion: null,
      ...(card.refreshBoard ? BOARD_REFRESH_FIELDS : {}),
    }),
  );
  const item = field(body, "card");
  const nested = isRecord(field(item, "card")) ? field(item, "card") : item;
  const uuid = field(nested, "uuid");
  return {
    cardId: readId(field(body, "card_id")) ?? readId(field(nested, "id")),
    cardPivotId: readId(field(body, "card_pivot_id")),
    uuid: typeof uuid === "string" ? uuid : null,
    item: isRecord(item) ? item : null,
    pipelineData: field(body, "pipeline_data") ?? null,
  };
}

/** POST /card/create-private-card: a personal card outside every environment. */
export function createPrivateCard(card: {
  title: string;
  description?: string | null;
  priority?: string | null;
  day?: string | null;
  enterpriseId: number;
  userId: number;
}) {
  return bodyOf(
    api.post<unknown>("/card/create-private-card", {
      title: card.title,
      description: card.description ?? null,
      sort: 0,
      priority: card.priority ?? null,
      date: card.day ?? "",
      enterprise_id: card.enterpriseId,
      user_id: card.userId,
    }),
  );
}

export function finishCard(cardId: number, dateConclusion: string | null, progress: string | null) {
  return bodyOf(
    api.put<unknown>("/card/finish", {
      card_id: cardId,
      date_conclusion: dateConclusion,
      progress,
    }),
  );
}

export function setCardPriority(cardId: number, priority: string | null, parentId: number | null) {
  return bodyOf(
    api.put<unknown>("/card/priority", {
      card_id: cardId,
      priority,
      parent_card_id: parentId,
    }),
  );
}

export function setCardDates(
  cardId: number,
  dates: {
    start_date: string | null;
    end_date: string | null;
    date: string | null;
    due_date: string | null;
  },
) {
  return bodyOf(api.put<unknown>(path("/card/{id}/subtask/update-dates", cardId), dates));
}

export function updateCard(cardId: number, fields: Record<string, unknown>) {
  return bodyOf(api.put<unknown>(path("/card/{id}", cardId), fields));
}

export function addResponsible(cardId: number, userId: number, enterpriseId: number) {
  return bodyOf(
    api.post<unknown>("/responsablecard", {
      user_id: userId,
      card_id: cardId,
      enterprise_id: enterpriseId,
    }),
  );
}

export function removeResponsible(cardId: number, userId: number) {
  return bodyOf(api.delete<unknown>(path("/responsablecard/{card}/user/{user}", cardId, userId)));
}

/** POST /responsablecard/moveResponsability/{id}: these users replace the responsible members. */
export function handOverResponsibility(cardId: number, toUsers: number[]) {
  return bodyOf(
    api.post<unknown>(path("/responsablecard/moveResponsability/{id}", cardId), {
      to_users: toUsers,
    }),
  );
}

/** DELETE /card/{id}: to the trash; `destroy` takes its subtasks and checklist items along. */
export function deleteCard(cardId: number, destroy = true) {
  return bodyOf(api.delete<unknown>(`${path("/card/{id}", cardId)}?destroy=${String(destroy)}`));
}

export function moveCardToEnvironment(move: {
  cardId: number;
  pipelineId: number;
  environmentId: number;
  isSubtask: boolean;
  copyData?: boolean;
  copyFiles?: boolean;
}) {
  return bodyOf(
    api.put<unknown>(move.isSubtask ? "/subtask/move-environment" : "/card/move-environment", {
      card_id: move.cardId,
      pipeline_id: move.pipelineId,
      destination_environment_id: move.environmentId,
      options: { copy_data: move.copyData ?? true, copy_files: move.copyFiles ?? true },
    }),
  );
}

export function moveUnderCard(cardId: number, parentId: number) {
  return bodyOf(
    api.put<unknown>(path("/task/move-subtask/{id}", cardId), {
      pipeline_id: null,
      parent_card_id: parentId,
    }),
  );
}

export function reorderSubtask(
  subtaskId: number,
  order: {
    toPosition: number;
    screen: "pending" | "finish";
    previousId: number | null;
    nextId: number | null;
  },
) {
  return bodyOf(
    api.put<unknown>(path("/card/{id}/subtask/order", subtaskId), {
      to_position: order.toPosition,
      screen: order.screen,
      previous_card_id: order.previousId,
      next_card_id: order.nextId,
    }),
  );
}
