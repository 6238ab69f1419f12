// The board's caches after a card operation's window event: a refused delete and a move made
// from a dialog, applied to a snapshot and a column's further pages of one view.
import { QueryClient } from "@tanstack/react-query";
import { describe, expect, it } from "vitest";
import { boardKeys, columnPageKeys } from "../../../core/query/keys";
import type { BoardSnapshotData } from "../../../core/work/boardCache";
import { patchBoardCaches } from "../../../core/work/boardCacheStore";
import { DEFAULT_BOARD_VIEW } from "../../../core/work/boardView";
import type { Pipeline } from "../../../core/work/types";
import { deleteFailedOp, movedEnvironmentOp } from "./cardWindowEvents";

const ENV = 7;
const item = (cardId: number, pipelineId: number) => ({
  card_id: cardId,
  card_pivot_id: cardId * 10,
  pipeline_id: pipelineId,
  card: { id: cardId, title: `c${cardId}`, pipeline_id: pipelineId },
});

function column(id: number, ids: number[], total: number): Pipeline {
  return {
    id,
    name: `p${id}`,
    sort: id,
    hide: 0,
    only_responsable_card: 0,
    column_key: `col-${id}`,
    cards: {
      data: ids.map((cardId) => item(cardId, id)),
      total,
      current_page: 1,
      last_page: total > ids.length ? 2 : 1,
      next_cursor: null,
      has_more: total > ids.length,
    },
  };
}

function board() {
  const queryClient = new QueryClient();
  // Column 1 shows 11 and 12 and has a second page loaded holding 13.
  queryClient.setQueryData<BoardSnapshotData>(boardKeys.snapshot(ENV, DEFAULT_BOARD_VIEW), {
    pipelines: [column(1, [11, 12], 3), column(2, [21], 1), column(3, [], 0)],
  });
  queryClient.setQueryData(columnPageKeys.pages(ENV, 1, DEFAULT_BOARD_VIEW), {
    pages: [
      {
        pipelineId: 1,
        cards: [item(13, 1)],
        total: 3,
        current_page: 2,
        last_page: 2,
        next_cursor: null,
        has_more: false,
      },
    ],
    pageParams: [{ page: 2 }],
  });
  const drawn = () => {
    const snapshot = queryClient.getQueryData<BoardSnapshotData>(
      boardKeys.snapshot(ENV, DEFAULT_BOARD_VIEW),
    )!;
    const pages = queryClient.getQueryData<{ pages: { cards: { card_id: number }[] }[] }>(
      columnPageKeys.pages(ENV, 1, DEFAULT_BOARD_VIEW),
    )!;
    const later = pages.pages.flatMap((page) => page.cards.map((c) => c.card_id));
    return snapshot.pipelines
      .map(
        (p) =>
          `${p.id}:${p.cards.data.map((c) => c.card_id).join(",")}` +
          `${p.id === 1 ? `+${later.join(",")}` : ""}|${p.cards.total}`,
      )
      .join(" ");
  };
  return { queryClient, drawn };
}

const BEFORE = "1:11,12+13|3 2:21|1 3:|0";

describe("card operations heard by the board", () => {
  it.each([
    // A refused delete: the item at the head of its column, once.
    [
      "delete refused",
      deleteFailedOp({ card_id: 14, pipeline_id: 2, item: item(14, 2) }),
      "1:11,12+13|3 2:14,21|2 3:|0",
    ],
    [
      "delete refused, item still shown",
      deleteFailedOp({ card_id: 12, pipeline_id: 1, item: item(12, 1) }),
      BEFORE,
    ],
    [
      "delete refused, column from the item",
      deleteFailedOp({ card_id: 15, item: item(15, 3) }),
      "1:11,12+13|3 2:21|1 3:15|1",
    ],
    // Moved from a dialog: out of wherever it is, at the head of the target column.
    [
      "moved to another column",
      movedEnvironmentOp({ cardId: 12, fromPipelineId: 1, toPipelineId: 3 }),
      "1:11+13|2 2:21|1 3:12|1",
    ],
    [
      "moved from a later page",
      movedEnvironmentOp({ cardId: 13, fromPipelineId: 1, toPipelineId: 2 }),
      "1:11,12+|2 2:13,21|2 3:|0",
    ],
    [
      "moved to another environment",
      movedEnvironmentOp({ cardId: 11, fromPipelineId: 1, toPipelineId: 99 }),
      "1:12+13|2 2:21|1 3:|0",
    ],
    [
      "moved here, not shown before",
      movedEnvironmentOp({
        cardId: 40,
        fromPipelineId: 8,
        toPipelineId: 2,
        card: { id: 40, title: "c40" },
      }),
      "1:11,12+13|3 2:40,21|2 3:|0",
    ],
  ])("%s", (_, op, after) => {
    const { queryClient, drawn } = board();
    expect(drawn()).toBe(BEFORE);
    expect(op).not.toBeNull();
    if (op) patchBoardCaches(queryClient, ENV, op);
    expect(drawn()).toBe(after);
  });

  it.each([
    ["delete without the item", deleteFailedOp({ card_id: 14, pipeline_id: 2 })],
    ["delete without a column", deleteFailedOp({ card_id: 14, item: { card_id: 14 } })],
    ["move without a target", movedEnvironmentOp({ cardId: 14 })],
    ["move without a card", movedEnvironmentOp({ toPipelineId: 2 })],
  ])("%s asks nothing", (_, op) => {
    expect(op).toBeNull();
  });
});
