import { describe, expect, it } from "vitest";
import type { Pipeline } from "./types";
import { movedColumn } from "./columnList";

const column = (id: number, sort: number, hide: 0 | 1 = 0): Pipeline => ({
  id,
  name: `C${id}`,
  sort,
  hide,
  only_responsable_card: 0,
  column_key: `col-${id}`,
  cards: { data: [], total: 0, current_page: 1, last_page: 1, next_cursor: null, has_more: false },
});

// Stored places need not be 0, 1, 2…: a column moved in the settings panel is counted among all
// columns, hidden ones too, and every column takes its new place as its `sort`.
const LIST = [column(7, 3), column(8, 5, 1), column(9, 9), column(10, 12)];

describe("a column moved in the list of all columns", () => {
  it.each([
    [9, 0, [9, 7, 8, 10]],
    [7, 3, [8, 9, 10, 7]],
    [10, 1, [7, 10, 8, 9]],
    [8, 2, [7, 9, 8, 10]],
    [7, 0, [7, 8, 9, 10]],
    // Past the end it goes last; before the start, first.
    [9, 40, [7, 8, 10, 9]],
    [10, -2, [10, 7, 8, 9]],
    // An unknown column changes nothing.
    [99, 0, [7, 8, 9, 10]],
  ])("column %i to place %i", (id, index, order) => {
    const moved = movedColumn(LIST, id, index);
    expect(moved.map((c) => c.id)).toEqual(order);
    if (id !== 99) expect(moved.map((c) => c.sort)).toEqual([0, 1, 2, 3]);
  });
});
