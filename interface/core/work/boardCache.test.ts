import { QueryClient } from "@tanstack/react-query";
import { describe, expect, it } from "vitest";
import { boardKeys, columnPageKeys } from "../query/keys";
import type { ColumnPage } from "./board";
import {
  findBoardItem,
  patchBoardEntries,
  type BoardCacheOp,
  type BoardSnapshotData,
  type CacheEntry,
  type ColumnPagesData,
} from "./boardCache";
import { patchBoardCaches, restoreBoardEntries, saveBoardEntries } from "./boardCacheStore";
import { DEFAULT_BOARD_VIEW } from "./boardView";
import type { CardPivot, Pipeline } from "./types";

const ENV = 7;
const SEARCH_VIEW = { ...DEFAULT_BOARD_VIEW, search: "x" };

function item(id: number, pipelineId: number): CardPivot {
  return {
    card_id: id,
    card_pivot_id: id + 1000,
    pipeline_id: pipelineId,
    card: { id, title: `c${id}`, pipeline_id: pipelineId },
  };
}

function pipeline(id: number, ids: number[], total: number, hasMore = false): Pipeline {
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
      last_page: hasMore ? 2 : 1,
      next_cursor: null,
      has_more: hasMore,
    },
  };
}

function page(pipelineId: number, ids: number[], total: number, hasMore = false): ColumnPage {
  return {
    pipelineId,
    cards: ids.map((cardId) => item(cardId, pipelineId)),
    total,
    current_page: 2,
    last_page: hasMore ? 3 : 2,
    next_cursor: null,
    has_more: hasMore,
  };
}

/** Column 1 shows 11–13 and, on its loaded second page, 14–15; column 2 holds 21; 3 is empty. */
function fixture(): CacheEntry[] {
  const board: BoardSnapshotData = {
    pipelines: [pipeline(1, [11, 12, 13], 5, true), pipeline(2, [21], 1), pipeline(3, [], 0)],
  };
  const columnOne: ColumnPagesData = {
    pages: [page(1, [14, 15], 5)],
    pageParams: [{ nextPage: 2 }],
  };
  const searched: BoardSnapshotData = { pipelines: [pipeline(1, [12], 1), pipeline(2, [], 0)] };
  return [
    [boardKeys.snapshot(ENV, DEFAULT_BOARD_VIEW), board],
    [columnPageKeys.pages(ENV, 1, DEFAULT_BOARD_VIEW), columnOne],
    [boardKeys.snapshot(ENV, SEARCH_VIEW), searched],
  ];
}

/** What each entry draws: column id → card ids and total, column pages as "p<id>". */
function drawn(entries: readonly CacheEntry[]): Record<string, string>[] {
  return entries.map(([, data]) => {
    const out: Record<string, string> = {};
    if (data && typeof data === "object" && "pipelines" in data) {
      for (const p of (data as BoardSnapshotData).pipelines) {
        out[p.id] = `${p.cards.data.map((i) => i.card_id).join(",")}|${p.cards.total}`;
      }
    } else {
      (data as ColumnPagesData).pages.forEach((pg, index) => {
        out[`page${index}`] = `${pg.cards.map((i) => i.card_id).join(",")}|${pg.total}`;
      });
    }
    return out;
  });
}

function apply(op: BoardCacheOp, entries = fixture()): CacheEntry[] {
  const changed = new Map(
    patchBoardEntries(entries, op).map(([key, data]) => [JSON.stringify(key), data]),
  );
  return entries.map(([key, data]) => [key, changed.get(JSON.stringify(key)) ?? data] as const);
}

describe("board cache patches", () => {
  it.each<[string, BoardCacheOp, Record<string, string>[]]>([
    [
      "move down within its own column",
      { kind: "move", cardId: 11, toPipelineId: 1, position: 2 },
      [{ 1: "12,13,11|5", 2: "21|1", 3: "|0" }, { page0: "14,15|5" }, { 1: "12|1", 2: "|0" }],
    ],
    [
      "move to another column (every view, totals both sides)",
      { kind: "move", cardId: 12, toPipelineId: 2, position: 0 },
      [{ 1: "11,13|4", 2: "12,21|2", 3: "|0" }, { page0: "14,15|5" }, { 1: "|0", 2: "12|1" }],
    ],
    [
      "move onto an empty column",
      { kind: "move", cardId: 21, toPipelineId: 3, position: 0 },
      [{ 1: "11,12,13|5", 2: "|0", 3: "21|1" }, { page0: "14,15|5" }, { 1: "12|1", 2: "|0" }],
    ],
    [
      "move past the first page lands in the loaded later page",
      { kind: "move", cardId: 11, toPipelineId: 1, position: 3 },
      [{ 1: "12,13|5", 2: "21|1", 3: "|0" }, { page0: "14,11,15|6" }, { 1: "12|1", 2: "|0" }],
    ],
    [
      "a card from a later page leaves it and lowers the column count",
      { kind: "move", cardId: 15, toPipelineId: 2, position: 1 },
      [{ 1: "11,12,13|4", 2: "21,15|2", 3: "|0" }, { page0: "14|4" }, { 1: "12|1", 2: "|0" }],
    ],
    [
      "a position past the end is clamped",
      { kind: "move", cardId: 11, toPipelineId: 2, position: 99 },
      [{ 1: "12,13|4", 2: "21,11|2", 3: "|0" }, { page0: "14,15|5" }, { 1: "12|1", 2: "|0" }],
    ],
    [
      "insert at the head",
      { kind: "insert", pipelineId: 2, item: item(30, 2), position: 0 },
      [{ 1: "11,12,13|5", 2: "30,21|2", 3: "|0" }, { page0: "14,15|5" }, { 1: "12|1", 2: "30|1" }],
    ],
    [
      "insert at the end of a column whose pages are all loaded goes after the last page",
      { kind: "insert", pipelineId: 1, item: item(30, 1), position: null },
      [{ 1: "11,12,13|6", 2: "21|1", 3: "|0" }, { page0: "14,15,30|6" }, { 1: "12,30|2", 2: "|0" }],
    ],
    [
      "an item already shown is not inserted again and the total stays",
      { kind: "insert", pipelineId: 1, item: item(15, 1), position: 0 },
      [{ 1: "11,12,13|5", 2: "21|1", 3: "|0" }, { page0: "14,15|5" }, { 1: "15,12|2", 2: "|0" }],
    ],
    [
      "remove never takes a total below 0",
      { kind: "remove", cardId: 12 },
      [{ 1: "11,13|4", 2: "21|1", 3: "|0" }, { page0: "14,15|5" }, { 1: "|0", 2: "|0" }],
    ],
  ])("%s", (_name, op, expected) => {
    expect(drawn(apply(op))).toEqual(expected);
  });

  it("an insert at the end of a column with unread pages waits for them; its count rises", () => {
    const entries: CacheEntry[] = [
      [boardKeys.snapshot(ENV, DEFAULT_BOARD_VIEW), { pipelines: [pipeline(1, [11], 9, true)] }],
    ];
    expect(
      drawn(apply({ kind: "insert", pipelineId: 1, item: item(30, 1), position: null }, entries)),
    ).toEqual([{ 1: "11|10" }]);
  });

  it("a column entry without its snapshot uses positions within its own pages", () => {
    const entries: CacheEntry[] = [
      [
        columnPageKeys.pages(ENV, 1, SEARCH_VIEW),
        { pages: [page(1, [1, 2], 2), page(1, [3], 3)], pageParams: [] },
      ],
    ];
    expect(
      drawn(apply({ kind: "move", cardId: 3, toPipelineId: 1, position: 1 }, entries)),
    ).toEqual([{ page0: "1,3,2|3", page1: "|2" }]);
  });

  it("moves the item to its new column and merges fresher fields", () => {
    const out = apply({
      kind: "move",
      cardId: 12,
      toPipelineId: 2,
      position: 0,
      fields: { title: "novo" },
    });
    const moved = findBoardItem(out, 12);
    expect(moved).toMatchObject({
      pipeline_id: 2,
      card: { pipeline_id: 2, title: "novo", id: 12 },
    });
  });

  it("a move of a card no entry holds inserts it from the event's fields", () => {
    const out = apply({
      kind: "move",
      cardId: 99,
      toPipelineId: 3,
      position: 0,
      fields: { id: 99, title: "de fora" },
    });
    expect(drawn(out)[0][3]).toBe("99|1");
  });

  it("update merges into the nested card everywhere it is shown, and leaves other entries alone", () => {
    const entries = fixture();
    const changed = patchBoardEntries(entries, {
      kind: "update",
      cardId: 14,
      fields: { title: "t" },
    });
    expect(changed).toHaveLength(1);
    expect(findBoardItem(changed, 14)?.card).toMatchObject({ id: 14, title: "t" });
  });

  it("rollback puts every saved entry back exactly", () => {
    const queryClient = new QueryClient();
    for (const [key, data] of fixture()) queryClient.setQueryData(key, data);
    const other = boardKeys.snapshot(8, DEFAULT_BOARD_VIEW);
    queryClient.setQueryData(other, { pipelines: [pipeline(1, [12], 1)] });
    const before = fixture().map(([key]) => structuredClone(queryClient.getQueryData(key)));
    const otherBefore = queryClient.getQueryData(other);

    const saved = saveBoardEntries(queryClient, ENV);
    expect(
      patchBoardCaches(queryClient, ENV, {
        kind: "move",
        cardId: 12,
        toPipelineId: 2,
        position: 0,
      }),
    ).toBe(true);
    expect(queryClient.getQueryData(other)).toBe(otherBefore);
    expect(fixture().map(([key]) => queryClient.getQueryData(key))).not.toEqual(before);

    restoreBoardEntries(queryClient, saved);
    expect(fixture().map(([key]) => queryClient.getQueryData(key))).toEqual(before);
  });
});
