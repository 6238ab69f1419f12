// Room the organisation's pages leave free on their right edge for a panel that stays open
// beside them (the pinned notification inbox). The panel's holder lives outside the layout, so
// the width goes through this one small store: the panel sets it, the layout reads it.
import { useSyncExternalStore } from "react";

let reservedRight = 0;
const listeners = new Set<() => void>();

export function reserveRight(width: number): void {
  const next = Math.max(0, width);
  if (next === reservedRight) return;
  reservedRight = next;
  listeners.forEach((listener) => listener());
}

function subscribe(listener: () => void): () => void {
  listeners.add(listener);
  return () => listeners.delete(listener);
}

export function useReservedRight(): number {
  return useSyncExternalStore(subscribe, () => reservedRight, () => 0);
}
