// Changes to a list of an environment's columns in `sort` order, made before the service answers:
// the board's snapshot and the settings panel's list of all columns.
import type { Pipeline } from "./types";

export function withColumnChange(
  columns: readonly Pipeline[],
  id: number,
  change: Partial<Pipeline>,
): Pipeline[] {
  return columns.map((column) => (column.id === id ? { ...column, ...change } : column));
}

export function withoutColumn(columns: readonly Pipeline[], id: number): Pipeline[] {
  return columns.filter((column) => column.id !== id);
}

/**
 * The column put at `index` of the list (clamped to it), every column numbered by its new place:
 * the `sort` the service gives them after the move.
 */
export function movedColumn(columns: readonly Pipeline[], id: number, index: number): Pipeline[] {
  const moving = columns.find((column) => column.id === id);
  if (!moving) return [...columns];
  const rest = columns.filter((column) => column.id !== id);
  rest.splice(Math.max(0, Math.min(index, rest.length)), 0, moving);
  return rest.map((column, sort) => ({ ...column, sort }));
}
