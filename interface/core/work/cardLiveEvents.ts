// The card events of an environment's channel: other members' changes patched into the board
// caches (every view of the environment at once), with the window events open views follow.
// The window that made a change has applied it already and drops its echo by `actor_id`.
import type { QueryClient } from "@tanstack/react-query";
import { withDottedNames, type EventData, type HandlerTable } from "../live/handlerTable";
import { isOwnChange } from "../live/ownChange";
import { raiseWindowEvent, WINDOW_EVENTS } from "../live/windowEvents";
import {
  boardKeys,
  cardDetailKeys,
  cardListKeys,
  columnPageKeys,
  fieldValueKeys,
  type KeyId,
} from "../query/keys";
import { findBoardItem, findBoardPipeline, type CardFields } from "./boardCache";
import { responsibleUserId } from "./cards";
import { commentEventHandlers } from "./commentLiveEvents";
import { boardEntries, patchBoardCaches } from "./boardCacheStore";
import { refetchAfterFieldChange } from "./fields/fieldCaches";
import { fetchCardFaceValues } from "./fields/fieldRequests";
import { needsOwnRead } from "./fields/relatedValues";
import type { CardPivot } from "./types";
import { field, idText, isAbsent, isRecord, readFlag, readId, readNumber, sameId } from "./values";

/** The fields of a card that a "card-updated" patch carries. */
export const CARD_PATCH_FIELDS = [
  "title",
  "description",
  "annotation",
  "priority",
  "date",
  "date_conclusion",
  "due_date",
  "progress",
  "subtasks_count",
  "checklist_subtasks_count",
  "notes_count",
  "comments_count",
  "inputs",
  "responsable",
  "label_cards_active",
] as const;

export interface CardEventContext {
  queryClient: QueryClient;
  environmentId: KeyId;
  /** The signed-in user's id at the moment an event arrives. */
  userId: () => number | null;
  /** Another member changed the environment's fields or where they show. */
  onFieldSettingsChanged?: () => void;
  /**
   * Whether the user sees columns that show members only their own cards whole
   * ("complete_access" or the organisation's heads); whole when not given.
   */
  seesColumnsWhole?: () => boolean;
}

/** The card record of an event's `card`: the nested record of a placement, else itself. */
function cardRecord(value: unknown): Record<string, unknown> | null {
  if (!isRecord(value)) return null;
  return isRecord(value.card) ? value.card : value;
}

/** A board item from an event's `card` (a placement or a bare card record). */
function itemOf(value: unknown, cardId: number | null, pipelineId: number): CardPivot | null {
  const card = cardRecord(value);
  const id = cardId ?? readId(field(value, "card_id")) ?? readId(card?.id);
  if (id === null || !card) return null;
  const placement = isRecord(value) && isRecord(value.card) ? value : {};
  return { ...placement, card_id: id, pipeline_id: pipelineId, card: { ...card, id } } as CardPivot;
}

function parentUuidOf(card: Record<string, unknown> | null): string | null {
  return idText(field(card?.parent, "uuid"));
}

/** The record of a card the caches hold: board items first, then card details. */
export function lookupCard(
  queryClient: QueryClient,
  cardId: unknown,
): Record<string, unknown> | null {
  const item = findBoardItem(boardEntries(queryClient, null), cardId);
  if (item) return cardRecord(item);
  for (const [, data] of queryClient.getQueriesData({ queryKey: cardDetailKeys.all })) {
    const card = field(data, "card");
    if (isRecord(card) && sameId(card.id, cardId)) return card;
  }
  return null;
}

function invalidateParent(
  queryClient: QueryClient,
  parentId: unknown,
  parentUuid: string | null,
): void {
  const id = idText(parentId);
  if (id !== null) {
    void queryClient.invalidateQueries({ queryKey: cardListKeys.subtasks(id) });
    void queryClient.invalidateQueries({ queryKey: cardListKeys.checklist(id) });
  }
  if (parentUuid !== null) {
    void queryClient.invalidateQueries({ queryKey: cardDetailKeys.of(parentUuid), exact: true });
  }
}

/** The "card-updated" patch of a card record: its id and the fields it carries. */
export function cardPatchOf(card: Record<string, unknown>, cardId: number): CardFields {
  const patch: CardFields = { card_id: cardId, id: cardId };
  for (const name of CARD_PATCH_FIELDS) if (name in card) patch[name] = card[name];
  return patch;
}

export function cardEventHandlers(context: CardEventContext): HandlerTable {
  const { queryClient, environmentId } = context;
  const own = (data: EventData) => isOwnChange(data.actor_id, context.userId());

  /**
   * A column that shows members only their own cards keeps the others' cards off this board, as
   * its pages do: a card there is shown only to its responsible members.
   */
  const keptOff = (pipelineId: number | null, card: Record<string, unknown> | null) => {
    if (pipelineId === null || context.seesColumnsWhole?.() !== false) return false;
    const column = findBoardPipeline(boardEntries(queryClient, environmentId), pipelineId);
    if (!column || readFlag(column.only_responsable_card) !== 1) return false;
    const me = context.userId();
    const responsible = Array.isArray(card?.responsable) ? card.responsable : [];
    return !responsible.some((link) => me !== null && responsibleUserId(link) === me);
  };

  /**
   * Events name no related card; when the card held here cannot name one either (it points
   * elsewhere now), this reader's own read of the card's values replaces the unnamed ones.
   */
  const patchWithOwnValues = (cardId: number, held: unknown, card: Record<string, unknown>) => {
    if (!needsOwnRead(field(held, "inputs"), card.inputs)) return;
    void queryClient
      .fetchQuery({
        queryKey: fieldValueKeys.faceOf(cardId),
        queryFn: ({ signal }) => fetchCardFaceValues(cardId, signal),
        staleTime: 0,
      })
      .then((inputs) =>
        patchBoardCaches(queryClient, environmentId, {
          kind: "update",
          cardId,
          fields: { inputs },
        }),
      )
      .catch(() => undefined);
  };

  /**
   * The service tells the members a card is not for them (it is in a column that shows members
   * only their own cards) with the card's id alone: it leaves the board if shown.
   */
  const withheld = (data: EventData) => {
    if (data.restricted !== true) return false;
    const cardId = readId(data.card_id);
    if (cardId !== null && isAbsent(data.parent_card_id))
      patchBoardCaches(queryClient, environmentId, { kind: "remove", cardId });
    return true;
  };

  const table: HandlerTable = {
    "card.created": (data) => {
      if (own(data) || withheld(data)) return;
      const pipelineId = readId(data.pipeline_id);
      if (pipelineId === null) return;
      const card = cardRecord(data.card);
      if (card && !isAbsent(card.parent_card_id)) {
        invalidateParent(queryClient, card.parent_card_id, parentUuidOf(card));
        return;
      }
      const item = itemOf(data.card, null, pipelineId);
      if (!item || keptOff(pipelineId, card)) return;
      const position = data.top === true ? 0 : null;
      patchBoardCaches(queryClient, environmentId, { kind: "insert", pipelineId, item, position });
      raiseWindowEvent(WINDOW_EVENTS.cardCreatedRemote, {
        pipeline_id: pipelineId,
        position,
        card: data.card,
      });
    },

    "card.updated": (data) => {
      if (own(data) || withheld(data)) return;
      const card = cardRecord(data.card);
      const cardId = readId(field(data.card, "card_id")) ?? readId(card?.id);
      if (!card || cardId === null) return;
      const uuid = idText(card.uuid);
      if (!isAbsent(card.parent_card_id)) {
        invalidateParent(queryClient, card.parent_card_id, parentUuidOf(card));
        if (uuid !== null) {
          void queryClient.invalidateQueries({ queryKey: cardDetailKeys.of(uuid), exact: true });
        }
        return;
      }
      // What this board holds of the card, read before the patches below change it.
      const heldItem = findBoardItem(boardEntries(queryClient, environmentId), cardId);
      const held = heldItem ? cardRecord(heldItem) : lookupCard(queryClient, cardId);
      const pipelineId = readId(heldItem?.pipeline_id) ?? readId(field(data.card, "pipeline_id"));
      if ("responsable" in card && keptOff(pipelineId, card)) {
        // No longer responsible for a card of such a column: it leaves this board.
        if (heldItem) patchBoardCaches(queryClient, environmentId, { kind: "remove", cardId });
        return;
      }
      if (!heldItem && pipelineId !== null && "responsable" in card && keptOff(pipelineId, null)) {
        // Newly responsible for a card such a column kept off: its column is read again.
        void queryClient.invalidateQueries({ queryKey: boardKeys.environment(environmentId) });
        void queryClient.invalidateQueries({ queryKey: columnPageKeys.environment(environmentId) });
      }
      patchBoardCaches(queryClient, environmentId, { kind: "update", cardId, fields: card });
      patchWithOwnValues(cardId, held, card);
      if (uuid !== null) {
        void queryClient.invalidateQueries({ queryKey: cardDetailKeys.of(uuid), exact: true });
      }
      raiseWindowEvent(WINDOW_EVENTS.cardUpdated, cardPatchOf(card, cardId));
    },

    "card.moved": (data) => {
      if (own(data) || withheld(data)) return;
      const card = cardRecord(data.card);
      const cardId = readId(data.card_id) ?? readId(card?.id);
      const from = readId(field(data.from, "pipeline_id")) ?? readId(data.old_pipeline_id);
      const to = readId(field(data.to, "pipeline_id")) ?? readId(data.new_pipeline_id);
      if (cardId === null || to === null) return;
      const given = readNumber(field(data.to, "position"));
      const position = given !== null && given >= 0 ? Math.trunc(given) : null;
      const heldItem = findBoardItem(boardEntries(queryClient, environmentId), cardId);
      const held = heldItem ? cardRecord(heldItem) : lookupCard(queryClient, cardId);
      if (keptOff(to, card ?? cardRecord(heldItem))) {
        patchBoardCaches(queryClient, environmentId, { kind: "remove", cardId });
        return;
      }
      patchBoardCaches(queryClient, environmentId, {
        kind: "move",
        cardId,
        toPipelineId: to,
        position,
        fields: card ?? undefined,
      });
      if (card) patchWithOwnValues(cardId, held, card);
      raiseWindowEvent(WINDOW_EVENTS.cardMovedRemote, {
        card_id: cardId,
        old_pipeline_id: from,
        new_pipeline_id: to,
        position,
        card: data.card,
      });
      void queryClient.invalidateQueries({ queryKey: cardDetailKeys.all });
    },

    "card.deleted": (data) => {
      if (own(data) || withheld(data)) return;
      const cardId = readId(data.card_id);
      if (cardId === null) return;
      if (!isAbsent(data.parent_card_id)) {
        const parent = lookupCard(queryClient, data.parent_card_id);
        invalidateParent(queryClient, data.parent_card_id, idText(parent?.uuid));
        return;
      }
      patchBoardCaches(queryClient, environmentId, { kind: "remove", cardId });
      raiseWindowEvent(WINDOW_EVENTS.cardDeleted, {
        card_id: cardId,
        pipeline_id: readId(data.pipeline_id),
      });
    },

    "input-card.created": (data) => invalidateFieldCaches(data),
    "input-card.updated": (data) => invalidateFieldCaches(data),
    "input-card.deleted": (data) => invalidateFieldCaches(data),
  };

  function invalidateFieldCaches(data: EventData): void {
    if (own(data)) return;
    refetchAfterFieldChange(queryClient, idText(data.environment_id) ?? String(environmentId));
    context.onFieldSettingsChanged?.();
  }

  return withDottedNames({ ...table, ...commentEventHandlers(context) });
}
