import { describe, expect, it } from "vitest";
import type { CardPivot } from "../../../core/work/types";
import {
  columnSortIndex,
  isNoMove,
  moveInLists,
  resolveDrop,
  type DragSource,
  type DropTarget,
} from "./dropResolution";

const item = (id: number): CardPivot => ({ card_id: id, card: { id } });
const lists = { a: [1, 2, 3].map(item), b: [4].map(item), c: [] };
// Card 2 is dragged from index 1 of column a.
const source: DragSource = { cardId: "2", columnKey: "a", index: 1 };

describe("drop resolution", () => {
  it.each<[string, DropTarget, { columnKey: string; index: number }, boolean]>([
    [
      "onto itself",
      { type: "card", columnKey: "a", cardId: "2" },
      { columnKey: "a", index: 1 },
      true,
    ],
    [
      "the gap above itself",
      { type: "gap", columnKey: "a", index: 1 },
      { columnKey: "a", index: 1 },
      true,
    ],
    [
      "the gap just below itself",
      { type: "gap", columnKey: "a", index: 2 },
      { columnKey: "a", index: 1 },
      true,
    ],
    [
      "the gap after the last card",
      { type: "gap", columnKey: "a", index: 3 },
      { columnKey: "a", index: 2 },
      false,
    ],
    [
      "a card below in its own column",
      { type: "card", columnKey: "a", cardId: "3" },
      { columnKey: "a", index: 2 },
      false,
    ],
    [
      "a card above in its own column",
      { type: "card", columnKey: "a", cardId: "1" },
      { columnKey: "a", index: 0 },
      false,
    ],
    [
      "a card in another column",
      { type: "card", columnKey: "b", cardId: "4" },
      { columnKey: "b", index: 0 },
      false,
    ],
    [
      "the bottom of another column",
      { type: "bottom", columnKey: "b" },
      { columnKey: "b", index: 1 },
      false,
    ],
    ["an empty column", { type: "empty", columnKey: "c" }, { columnKey: "c", index: 0 }, false],
    [
      "a collapsed column",
      { type: "collapsed", columnKey: "b" },
      { columnKey: "b", index: 0 },
      false,
    ],
    [
      "a gap past the end is clamped",
      { type: "gap", columnKey: "b", index: 9 },
      { columnKey: "b", index: 1 },
      false,
    ],
  ])("%s", (_name, target, place, unchanged) => {
    const resolved = resolveDrop(target, source, lists);
    expect(resolved).toEqual(place);
    expect(isNoMove(source, resolved!)).toBe(unchanged);
  });

  it("moves the card between lists with its new column", () => {
    const moved = moveInLists(lists, source, { columnKey: "b", index: 1 }, 40);
    expect(moved.a.map((i) => i.card_id)).toEqual([1, 3]);
    expect(moved.b.map((i) => [i.card_id, i.pipeline_id])).toEqual([
      [4, undefined],
      [2, 40],
    ]);
    expect(lists.a).toHaveLength(3);
  });

  it("sends a moved column's slot among all columns, hidden ones keeping theirs", () => {
    const all = [
      { key: "a", hidden: false },
      { key: "h1", hidden: true },
      { key: "b", hidden: false },
      { key: "c", hidden: false },
      { key: "h2", hidden: true },
    ];
    // c dragged to the front of the visible order a, b, c.
    expect(columnSortIndex(all, ["c", "a", "b"], "c")).toBe(0);
    // a dragged to the end: a lands in c's old slot, after the first hidden column.
    expect(columnSortIndex(all, ["b", "c", "a"], "a")).toBe(3);
    expect(columnSortIndex(all, ["a", "c", "b"], "c")).toBe(2);
  });
});
