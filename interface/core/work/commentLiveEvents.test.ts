import { QueryClient } from "@tanstack/react-query";
import { describe, expect, it } from "vitest";
import { boardKeys, cardCommentKeys } from "../query/keys";
import type { BoardSnapshotData } from "./boardCache";
import { DEFAULT_BOARD_VIEW } from "./boardView";
import { cardEventHandlers } from "./cardLiveEvents";

const ENV = 7;
const ME = 1;
const OTHER = 2;
const CARD = 11;
const KEY = boardKeys.snapshot(ENV, DEFAULT_BOARD_VIEW);

function setUp(count: number, comments: { id: number; comment: string }[] | null) {
  const queryClient = new QueryClient();
  const board = {
    pipelines: [
      {
        id: 1,
        name: "p1",
        sort: 1,
        hide: 0,
        only_responsable_card: 0,
        cards: {
          data: [{ card_id: CARD, pipeline_id: 1, card: { id: CARD, comments_count: count } }],
          total: 1,
          current_page: 1,
          last_page: 1,
          next_cursor: null,
        },
      },
    ],
  } as unknown as BoardSnapshotData;
  queryClient.setQueryData(KEY, board);
  if (comments) queryClient.setQueryData(cardCommentKeys.of(CARD), comments);
  const table = cardEventHandlers({ queryClient, environmentId: ENV, userId: () => ME });
  const count_ = () =>
    queryClient.getQueryData<BoardSnapshotData>(KEY)?.pipelines[0].cards.data[0].card
      ?.comments_count;
  const list = () =>
    queryClient.getQueryData<{ id: number; comment: string }[]>(cardCommentKeys.of(CARD));
  return { table, count: count_, list };
}

describe("comment events", () => {
  it.each([
    ["another member's comment", OTHER, [{ id: 1, comment: "a" }], [1, 2], 3],
    ["an echo of one already listed", OTHER, [{ id: 2, comment: "b" }], [2], 2],
    ["the window's own comment", ME, [{ id: 1, comment: "a" }], [1], 2],
    ["a card whose list is not loaded", OTHER, null, undefined, 3],
  ] as const)("created: %s", (_, actor, before, ids, count) => {
    const { table, count: current, list } = setUp(2, before ? [...before] : null);
    table["comment.created"]?.({
      actor_id: actor,
      card_id: CARD,
      comment: { id: 2, comment: "b" },
    });
    expect(list()?.map((c) => c.id)).toEqual(ids);
    expect(current()).toBe(count);
  });

  it("merges an edit into the listed comment", () => {
    const { table, list } = setUp(1, [{ id: 5, comment: "antes" }]);
    table["comment.updated"]?.({
      actor_id: OTHER,
      card_id: CARD,
      comment: { id: 5, comment: "depois" },
    });
    expect(list()).toEqual([{ id: 5, comment: "depois" }]);
  });

  it.each([
    ["a listed comment", 5, [], 0],
    ["an unknown comment", 9, [5], 1],
  ] as const)("deleted: %s lowers the count only when one went", (_, id, ids, count) => {
    const { table, count: current, list } = setUp(1, [{ id: 5, comment: "x" }]);
    table["comment.deleted"]?.({ actor_id: OTHER, card_id: CARD, comment_id: id });
    expect(list()?.map((c) => c.id)).toEqual(ids);
    expect(current()).toBe(count);
  });
});
