// The board patches applied to the Query cache: every snapshot and column entry of an
// environment (of every environment when none is named), saved before an optimistic change and
// put back exactly on failure.
import type { QueryClient } from "@tanstack/react-query";
import { boardKeys, columnPageKeys, type KeyId } from "../query/keys";
import { patchBoardEntries, type BoardCacheOp, type CacheEntry } from "./boardCache";

/** Every cached snapshot and column entry of the environment (or of all environments). */
export function boardEntries(queryClient: QueryClient, environmentId: KeyId | null): CacheEntry[] {
  const board = environmentId === null ? boardKeys.all : boardKeys.environment(environmentId);
  const columns =
    environmentId === null ? columnPageKeys.all : columnPageKeys.environment(environmentId);
  return [
    ...queryClient.getQueriesData({ queryKey: board }),
    ...queryClient.getQueriesData({ queryKey: columns }),
  ].filter(([, data]) => data !== undefined);
}

/** Applies one patch to every board entry of the environment; answers whether any changed. */
export function patchBoardCaches(
  queryClient: QueryClient,
  environmentId: KeyId | null,
  op: BoardCacheOp,
): boolean {
  const changed = patchBoardEntries(boardEntries(queryClient, environmentId), op);
  for (const [key, data] of changed) queryClient.setQueryData(key, data);
  return changed.length > 0;
}

/** Copies of the board entries, for `restoreBoardEntries` after a failed change. */
export function saveBoardEntries(
  queryClient: QueryClient,
  environmentId: KeyId | null,
): CacheEntry[] {
  return boardEntries(queryClient, environmentId);
}

/** Puts every saved entry back as it was when saved. */
export function restoreBoardEntries(queryClient: QueryClient, saved: readonly CacheEntry[]): void {
  for (const [key, data] of saved) queryClient.setQueryData(key, data);
}

/** After a change the service accepted: the entries are only marked stale, not refetched. */
export function markBoardEntriesStale(queryClient: QueryClient, environmentId: KeyId): void {
  void queryClient.invalidateQueries({
    queryKey: boardKeys.environment(environmentId),
    refetchType: "none",
  });
  void queryClient.invalidateQueries({
    queryKey: columnPageKeys.environment(environmentId),
    refetchType: "none",
  });
}
