// Where a drop lands: the target the pointer found, turned into a column and a 0-based index in
// that column's list as drawn without the dragged card; and where a moved column goes among all
// columns, hidden ones included.
import { itemCardId } from "../../../core/work/boardCache";
import type { CardPivot } from "../../../core/work/types";

export type DropTarget =
  | { type: "gap"; columnKey: string; index: number }
  | { type: "card"; columnKey: string; cardId: string }
  | { type: "bottom" | "top" | "empty" | "collapsed"; columnKey: string };

export type DropTargetType = DropTarget["type"];

export interface DragSource {
  cardId: string;
  columnKey: string;
  index: number;
}

export interface DropPlace {
  columnKey: string;
  index: number;
}

export type ColumnLists = Readonly<Record<string, readonly CardPivot[]>>;

/** Gaps win over cards, cards over the other column targets. */
export function targetRank(type: DropTargetType): number {
  if (type === "gap" || type === "bottom" || type === "top") return 2;
  if (type === "card") return 1;
  return 0;
}

export function resolveDrop(
  target: DropTarget,
  source: DragSource,
  lists: ColumnLists,
): DropPlace | null {
  const list = lists[target.columnKey];
  if (!list) return null;
  const sameColumn = target.columnKey === source.columnKey;
  const without = list.filter((item) => itemCardId(item) !== source.cardId);
  let index: number;
  switch (target.type) {
    case "gap":
      index = sameColumn && target.index > source.index ? target.index - 1 : target.index;
      break;
    case "bottom":
      index = without.length;
      break;
    case "card": {
      const inList = (sameColumn ? list : without).findIndex(
        (item) => itemCardId(item) === target.cardId,
      );
      if (inList < 0) return null;
      index = inList;
      break;
    }
    default:
      index = 0;
  }
  return { columnKey: target.columnKey, index: Math.max(0, Math.min(index, without.length)) };
}

/** Whether a drop leaves the card where it was (nothing to send). */
export function isNoMove(source: DragSource, place: DropPlace): boolean {
  return place.columnKey === source.columnKey && place.index === source.index;
}

/** The lists with the card taken out of its column and put at the place. */
export function moveInLists(
  lists: ColumnLists,
  source: DragSource,
  place: DropPlace,
  pipelineId: number,
): Record<string, CardPivot[]> {
  const moving = lists[source.columnKey]?.find((item) => itemCardId(item) === source.cardId);
  const out: Record<string, CardPivot[]> = {};
  for (const [key, list] of Object.entries(lists)) out[key] = [...list];
  if (!moving || !out[place.columnKey]) return out;
  out[source.columnKey] = out[source.columnKey].filter(
    (item) => itemCardId(item) !== source.cardId,
  );
  const placed: CardPivot = {
    ...moving,
    pipeline_id: pipelineId,
    ...(moving.card ? { card: { ...moving.card, pipeline_id: pipelineId } } : {}),
  };
  out[place.columnKey].splice(place.index, 0, placed);
  return out;
}

/**
 * The `sort` a moved column is sent with: walking every column in order, each slot held by a
 * visible column takes, in turn, the next of the new visible order; hidden columns keep their
 * slots. Answers the moved column's slot.
 */
export function columnSortIndex(
  allInOrder: ReadonlyArray<{ key: string; hidden: boolean }>,
  newVisibleOrder: readonly string[],
  moved: string,
): number {
  let next = 0;
  const result = allInOrder.map((column) =>
    column.hidden ? column.key : (newVisibleOrder[next++] ?? column.key),
  );
  return result.indexOf(moved);
}
