// Changing every cached copy of one card at once: the board snapshots and column pages (through
// the board patcher), the card details, and the subtask and checklist pages that list it; and
// reading again the details a change on the service has made out of date.
import type { QueryClient } from "@tanstack/react-query";
import { cardDetailKeys, cardScopeKeys } from "../../query/keys";
import { patchBoardCaches } from "../boardCacheStore";
import { matchesCardRef, type CardRef } from "../cards";
import { isRecord } from "../values";

export type CardUpdate = (card: Record<string, unknown>) => Record<string, unknown>;

/** The card changed, or null to take it out of the list. */
type ListUpdate = (card: Record<string, unknown>) => Record<string, unknown> | null;

function patchList(data: unknown, ref: CardRef, update: ListUpdate): unknown {
  if (Array.isArray(data)) {
    let changed = false;
    const next = data.flatMap((entry: unknown) => {
      if (isRecord(entry) && matchesCardRef(entry, ref)) {
        changed = true;
        const updated = update(entry);
        return updated === null ? [] : [updated];
      }
      const inner = patchList(entry, ref, update);
      if (inner !== entry) changed = true;
      return [inner];
    });
    return changed ? next : data;
  }
  if (!isRecord(data)) return data;
  let changed = false;
  const next: Record<string, unknown> = { ...data };
  for (const key of ["pages", "data", "subtasks"]) {
    if (!(key in data)) continue;
    const inner = patchList(data[key], ref, update);
    if (inner !== data[key]) {
      next[key] = inner;
      changed = true;
    }
  }
  return changed ? next : data;
}

/** Applies `update` to the card in every cached copy; `fields` are what it sets, for the board. */
export function patchCardCopies(
  queryClient: QueryClient,
  ref: CardRef,
  fields: Record<string, unknown>,
): void {
  const update: CardUpdate = (card) => ({ ...card, ...fields });
  patchBoardCaches(queryClient, null, { kind: "update", cardId: ref.id ?? ref.uuid, fields });
  for (const [key, data] of queryClient.getQueriesData({ queryKey: cardDetailKeys.all })) {
    const card = isRecord(data) ? data.card : null;
    if (isRecord(data) && isRecord(card) && matchesCardRef(card, ref))
      queryClient.setQueryData(key, { ...data, card: update(card) });
  }
  patchLists(queryClient, ref, update);
}

function patchLists(queryClient: QueryClient, ref: CardRef, update: ListUpdate): void {
  for (const scope of [cardScopeKeys.subtasks, cardScopeKeys.checklist]) {
    for (const [key, data] of queryClient.getQueriesData({ queryKey: scope })) {
      const next = patchList(data, ref, update);
      if (next !== data) queryClient.setQueryData(key, next);
    }
  }
}

/** Takes the card out of every board copy and every subtask and checklist page. */
export function dropCardCopies(queryClient: QueryClient, ref: CardRef): void {
  patchBoardCaches(queryClient, null, { kind: "remove", cardId: ref.id ?? ref.uuid });
  patchLists(queryClient, ref, () => null);
}

/**
 * Reads again every cached detail of the given cards (the open ones at once): after a move their
 * environment, column and parent are the service's to tell.
 */
export function refreshCardDetails(queryClient: QueryClient, refs: readonly CardRef[]): void {
  void queryClient.invalidateQueries({
    queryKey: cardDetailKeys.all,
    predicate: (query) => {
      const card = isRecord(query.state.data) ? query.state.data.card : null;
      return isRecord(card) && refs.some((ref) => matchesCardRef(card, ref));
    },
  });
}
