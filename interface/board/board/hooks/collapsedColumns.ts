// Columns drawn collapsed, remembered per organisation and environment in local storage.
import { useCallback, useState } from "react";
import { readObject, removeKey, writeJson } from "../../../core/storage";

export function collapsedStorageKey(enterpriseId: number, environmentId: number): string {
  return `kanban_pipeline_collapsed_v1_${enterpriseId}_${environmentId}`;
}

/** Keys whose value is `true`; unreadable or non-object content reads as none. */
export function readCollapsed(storageKey: string): Set<string> {
  const stored = readObject<Record<string, unknown>>("local", storageKey);
  if (!stored) return new Set();
  return new Set(Object.keys(stored).filter((key) => stored[key] === true));
}

export function writeCollapsed(storageKey: string, keys: ReadonlySet<string>): void {
  if (keys.size === 0) removeKey("local", storageKey);
  else writeJson("local", storageKey, Object.fromEntries([...keys].map((key) => [key, true])));
}

export function useCollapsedColumns(enterpriseId: number | null, environmentId: number) {
  const storageKey =
    enterpriseId === null ? null : collapsedStorageKey(enterpriseId, environmentId);
  const [state, setState] = useState(() => ({
    storageKey,
    keys: storageKey ? readCollapsed(storageKey) : new Set<string>(),
  }));
  // Another environment: its own set.
  const current =
    state.storageKey === storageKey
      ? state.keys
      : storageKey
        ? readCollapsed(storageKey)
        : new Set<string>();
  if (state.storageKey !== storageKey) setState({ storageKey, keys: current });

  const toggle = useCallback((columnKey: string) => {
    setState((previous) => {
      const keys = new Set(previous.keys);
      if (keys.has(columnKey)) keys.delete(columnKey);
      else keys.add(columnKey);
      if (previous.storageKey) writeCollapsed(previous.storageKey, keys);
      return { storageKey: previous.storageKey, keys };
    });
  }, []);

  return { collapsed: current, toggle };
}
