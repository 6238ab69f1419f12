// The board's drag-and-drop vocabulary: ids and data of draggables and drop targets, and how a
// dragged card or column finds its target.
import {
  closestCenter,
  pointerWithin,
  rectIntersection,
  type Collision,
  type CollisionDetection,
} from "@dnd-kit/core";
import type { CardPivot } from "../../../core/work/types";
import { targetRank, type DropTarget } from "../hooks/dropResolution";

export interface CardDragData {
  kind: "card";
  item: CardPivot;
  columnKey: string;
  index: number;
}

export interface ColumnDragData {
  kind: "column";
  columnKey: string;
}

export interface TargetData {
  kind: "target";
  target: DropTarget;
}

export type DndData = CardDragData | ColumnDragData | TargetData;

export function targetId(target: DropTarget): string {
  switch (target.type) {
    case "gap":
      return `gap:${target.columnKey}:${target.index}`;
    case "card":
      return `card-target:${target.cardId}`;
    default:
      return `${target.type}:${target.columnKey}`;
  }
}

export function cardDragId(cardId: string): string {
  return `card:${cardId}`;
}

/** A collapsed column is narrower than this: it meets other columns by nearest centre. */
const NARROW_COLUMN_PX = 100;

function dataOf(collision: Collision): DndData | undefined {
  const container = collision.data?.droppableContainer as
    { data: { current?: DndData } } | undefined;
  return container?.data.current;
}

/**
 * Cards meet only card targets: first by overlap with the dragged card, then by the pointer;
 * gaps win over cards and cards over column targets, then the larger overlap. With nothing hit
 * the last target found stays. Columns meet only columns.
 */
export function boardCollisions(lastTarget: { current: Collision[] }): CollisionDetection {
  return (args) => {
    const active = args.active.data.current as DndData | undefined;
    if (active?.kind === "column") {
      const columns = args.droppableContainers.filter(
        (container) => (container.data.current as DndData | undefined)?.kind === "column",
      );
      const narrow = (args.collisionRect.width ?? 0) < NARROW_COLUMN_PX;
      return (narrow ? closestCenter : rectIntersection)({ ...args, droppableContainers: columns });
    }
    const targets = args.droppableContainers.filter(
      (container) => (container.data.current as DndData | undefined)?.kind === "target",
    );
    const scoped = { ...args, droppableContainers: targets };
    let hits = rectIntersection(scoped);
    // The pointer's hits measure distance, not overlap: the nearest counts as the largest.
    let sign = 1;
    if (hits.length === 0) {
      hits = pointerWithin(scoped);
      sign = -1;
    }
    if (hits.length === 0) return lastTarget.current;
    const rank = (collision: Collision) => {
      const data = dataOf(collision);
      return data?.kind === "target" ? targetRank(data.target.type) : -1;
    };
    const value = (collision: Collision) => sign * Number(collision.data?.value ?? 0);
    const sorted = [...hits].sort((a, b) => rank(b) - rank(a) || value(b) - value(a));
    lastTarget.current = sorted.slice(0, 1);
    return lastTarget.current;
  };
}
