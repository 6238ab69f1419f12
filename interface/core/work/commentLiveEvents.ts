// The comment events of an environment's channel: another member's comment appears in, changes
// in or leaves the card's comment list, and the card's comment count follows on every board.
import type { QueryClient } from "@tanstack/react-query";
import type { EventData, HandlerTable } from "../live/handlerTable";
import { isOwnChange } from "../live/ownChange";
import { cardCommentKeys, type KeyId } from "../query/keys";
import { findBoardItem } from "./boardCache";
import { boardEntries, patchBoardCaches } from "./boardCacheStore";
import { field, isRecord, readId, readNumber, sameId } from "./values";

interface CommentEventContext {
  queryClient: QueryClient;
  environmentId: KeyId;
  userId: () => number | null;
}

type CommentList = Record<string, unknown>[];

function commentId(comment: unknown): unknown {
  return field(comment, "id") ?? field(comment, "comment_id");
}

/** Moves the card's comment count by `step` on every board holding it (never below 0). */
function shiftCount(context: CommentEventContext, cardId: number, step: number): void {
  const item = findBoardItem(boardEntries(context.queryClient, null), cardId);
  if (!item) return;
  const current = readNumber(field(item.card, "comments_count")) ?? 0;
  patchBoardCaches(context.queryClient, null, {
    kind: "update",
    cardId,
    fields: { comments_count: Math.max(0, current + step) },
  });
}

export function commentEventHandlers(context: CommentEventContext): HandlerTable {
  const { queryClient } = context;
  const own = (data: EventData) => isOwnChange(data.actor_id, context.userId());
  const list = (cardId: number) =>
    queryClient.getQueryData<CommentList>(cardCommentKeys.of(cardId));

  return {
    "comment.created": (data) => {
      const cardId = readId(data.card_id);
      if (own(data) || cardId === null || !isRecord(data.comment)) return;
      const comment = data.comment;
      const current = list(cardId);
      if (current?.some((c) => sameId(commentId(c), commentId(comment)))) return;
      if (current) queryClient.setQueryData(cardCommentKeys.of(cardId), [...current, comment]);
      shiftCount(context, cardId, 1);
    },
    "comment.updated": (data) => {
      const cardId = readId(data.card_id);
      if (own(data) || cardId === null || !isRecord(data.comment)) return;
      const comment = data.comment;
      const current = list(cardId);
      if (!current) return;
      queryClient.setQueryData(
        cardCommentKeys.of(cardId),
        current.map((c) => (sameId(commentId(c), commentId(comment)) ? { ...c, ...comment } : c)),
      );
    },
    "comment.deleted": (data) => {
      const cardId = readId(data.card_id);
      if (own(data) || cardId === null) return;
      const current = list(cardId);
      const kept = current?.filter((c) => !sameId(commentId(c), data.comment_id));
      if (!current || !kept || kept.length === current.length) return;
      queryClient.setQueryData(cardCommentKeys.of(cardId), kept);
      shiftCount(context, cardId, -1);
    },
  };
}
