// The one protocol of every card change: cancel the fetches of the touched scopes, save every
// cached entry of them, patch the copies, send; on failure put every saved entry back exactly as
// it was, then show the failure toast; afterwards mark the scopes stale.
import type { QueryClient, QueryKey } from "@tanstack/react-query";
import {
  boardKeys,
  cardDetailKeys,
  cardScopeKeys,
  columnPageKeys,
  pagedBoardKeys,
} from "../../query/keys";

/** The scopes a card change touches unless it names others: board, columns, detail, history. */
export const DEFAULT_CARD_SCOPES: readonly QueryKey[] = [
  boardKeys.all,
  columnPageKeys.all,
  pagedBoardKeys.all,
  cardDetailKeys.all,
  cardScopeKeys.olderDetail,
  cardScopeKeys.history,
];

/** Marked stale afterwards by default (the detail can be left out). */
export const DEFAULT_STALE_SCOPES: readonly QueryKey[] = [
  boardKeys.all,
  pagedBoardKeys.all,
  columnPageKeys.all,
  cardScopeKeys.history,
  cardScopeKeys.dashboard,
  cardDetailKeys.all,
];

export interface OptimisticChange<T> {
  /** Key prefixes of the entries the patch may change (saved and restored). */
  scopes?: readonly QueryKey[];
  /** Changes the cached copies. */
  patch: () => void;
  send: () => Promise<T>;
  /** Shown after the copies are back. */
  onFailure?: (error: unknown) => void;
  onSuccess?: (answer: T) => void;
  /** Key prefixes marked stale afterwards, and whether they are refetched at once. */
  stale?: readonly QueryKey[];
  refetch?: boolean;
}

export type SavedEntries = (readonly [QueryKey, unknown])[];

/** Every cached entry under the prefixes, as it is now. */
export function saveEntries(queryClient: QueryClient, scopes: readonly QueryKey[]): SavedEntries {
  const saved: SavedEntries = [];
  for (const scope of scopes) saved.push(...queryClient.getQueriesData({ queryKey: scope }));
  return saved;
}

export function restoreEntries(queryClient: QueryClient, saved: SavedEntries): void {
  for (const [key, data] of saved) queryClient.setQueryData(key, data);
}

/** Runs the change; answers the reply, or undefined when the request failed (and was undone). */
export async function runOptimistic<T>(
  queryClient: QueryClient,
  change: OptimisticChange<T>,
): Promise<T | undefined> {
  const scopes = change.scopes ?? DEFAULT_CARD_SCOPES;
  await Promise.all(scopes.map((queryKey) => queryClient.cancelQueries({ queryKey })));
  const saved = saveEntries(queryClient, scopes);
  change.patch();
  let answer: T | undefined;
  try {
    answer = await change.send();
    change.onSuccess?.(answer);
  } catch (error) {
    restoreEntries(queryClient, saved);
    change.onFailure?.(error);
  }
  for (const queryKey of change.stale ?? DEFAULT_STALE_SCOPES) {
    void queryClient.invalidateQueries({
      queryKey,
      refetchType: change.refetch === false ? "none" : "active",
    });
  }
  return answer;
}
