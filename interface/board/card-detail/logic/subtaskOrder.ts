// Whether a dragged subtask may land where it was dropped, and what the reorder request carries.

export interface OrderItem {
  id: number;
  priority?: unknown;
}

export type OrderDecision =
  | { kind: "refused-sort" }
  | { kind: "blocked-priority" }
  | { kind: "unchanged" }
  | {
      kind: "move";
      items: OrderItem[];
      toPosition: number;
      previousId: number | null;
      nextId: number | null;
    };

/**
 * Manual order and priority order allow dragging (with "edit"); any other sort refuses it. Under
 * the priority order a subtask must land beside one of its own priority.
 */
export function decideReorder(
  items: readonly OrderItem[],
  from: number,
  to: number,
  sortBy: string,
  canEdit: boolean,
): OrderDecision {
  if (!canEdit || (sortBy !== "sort" && sortBy !== "priority")) return { kind: "refused-sort" };
  if (from === to || from < 0 || from >= items.length) return { kind: "unchanged" };
  const target = Math.max(0, Math.min(to, items.length - 1));
  const moved = items[from];
  const rest = items.filter((_, index) => index !== from);
  const next = [...rest.slice(0, target), moved, ...rest.slice(target)];
  const previous = target > 0 ? next[target - 1] : null;
  const following = target < next.length - 1 ? next[target + 1] : null;
  if (sortBy === "priority" && (previous || following)) {
    const same = (other: OrderItem | null) => other !== null && other.priority === moved.priority;
    if (!same(previous) && !same(following)) return { kind: "blocked-priority" };
  }
  return {
    kind: "move",
    items: next,
    toPosition: target,
    previousId: previous?.id ?? null,
    nextId: following?.id ?? null,
  };
}
