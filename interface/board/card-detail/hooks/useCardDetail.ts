// The open card's detail and history through the Query cache, with their retry rule (a card that
// is not found is not asked again), the titles the stack's breadcrumb remembers, what the user may
// do on the card (logic/rights), and the live events of the card's environment: changes to the
// card refetch it, history lines are appended in every window, and a change of the user's right
// in one of the card's environments asks for the detail (and its right) again.
import { useQuery, useQueryClient } from "@tanstack/react-query";
import { useEffect, useMemo } from "react";
import { isServiceError } from "../../../core/api/errors";
import { useEnvironmentContext } from "../../../core/environment/EnvironmentProvider";
import { withDottedNames, type HandlerTable } from "../../../core/live/handlerTable";
import { isOwnChange } from "../../../core/live/ownChange";
import { useEnvironmentWS } from "../../../core/live/useLiveScope";
import { onWindowEvent, WINDOW_EVENTS } from "../../../core/live/windowEvents";
import { cardDetailKeys, cardScopeKeys } from "../../../core/query/keys";
import { useAuth } from "../../../core/session/AuthProvider";
import { cardDetailQuery } from "../../../core/work/cardDetail";
import { isCardUuid } from "../../../core/work/cards";
import { useOpenCard } from "../../../core/work/openCard/OpenCardProvider";
import { field, readId, sameId } from "../../../core/work/values";
import { fetchHistory } from "../api/requests";
import type { DetailCard, TrailEntry } from "../api/types";
import type { HistoryEntry } from "../logic/historyWording";
import { cardRights } from "../logic/rights";

const HISTORY_STALE_MS = 2 * 60_000;

/** Up to two retries, none for a card that is not there. */
export function retryUnlessMissing(failures: number, error: unknown): boolean {
  if (failures >= 2) return false;
  const message =
    error instanceof Error ? error.message : isServiceError(error) ? error.message : "";
  const status = isServiceError(error) ? error.status : null;
  return status !== 404 && !/404|not found/i.test(message ?? "");
}

/** The environment the card is shown in: its first visible placement, else its first. */
export function environmentOfCard(card: DetailCard | undefined): number | null {
  const list = card?.card_pivots_filtered?.length ? card.card_pivots_filtered : card?.card_pivots;
  const first = list?.[0];
  return first ? (readId(first.environment_id) ?? readId(first.environment?.id)) : null;
}

/** Every environment the card is placed in (the ones shown and the others). */
function environmentsOfCard(card: DetailCard | undefined): number[] {
  const ids = [...(card?.card_pivots_filtered ?? []), ...(card?.card_pivots ?? [])].map(
    (placement) => readId(placement.environment_id) ?? readId(placement.environment?.id),
  );
  return ids.filter((id): id is number => id !== null);
}

export function useCardDetail(uuid: string | null) {
  const { rememberTitles, rememberCard } = useOpenCard();
  const queryClient = useQueryClient();
  const { role } = useAuth();
  const { environment } = useEnvironmentContext();
  const query = useQuery({
    ...cardDetailQuery(uuid ?? ""),
    enabled: isCardUuid(uuid),
    retry: retryUnlessMissing,
  });
  const card = query.data?.card as DetailCard | undefined;
  const trail = useMemo(() => {
    const list = query.data?.breadcrumb;
    return Array.isArray(list) ? (list as TrailEntry[]) : [];
  }, [query.data]);

  useEffect(() => {
    if (!card?.uuid) return;
    const entries = [{ uuid: card.uuid, title: typeof card.title === "string" ? card.title : "" }];
    for (const entry of trail) {
      if (typeof entry.uuid === "string" && entry.uuid)
        entries.push({ uuid: entry.uuid, title: entry.title ?? entry.name ?? "" });
    }
    rememberTitles(entries);
    rememberCard(card);
  }, [card, trail, rememberTitles, rememberCard]);

  const environmentId = environmentOfCard(card);
  const permission = query.data?.permission;
  const rights = useMemo(
    () => cardRights(permission, role, { environment, cardEnvironmentId: environmentId }),
    [permission, role, environment, environmentId],
  );

  // The user's right in an environment changed (or the environment did): the card's right may
  // have changed with it.
  const placedIn = useMemo(() => environmentsOfCard(card).join(","), [card]);
  useEffect(() => {
    if (!uuid || placedIn === "") return undefined;
    const environments = placedIn.split(",");
    return onWindowEvent<Record<string, unknown> | null>(
      WINDOW_EVENTS.environmentUpdated,
      (detail) => {
        if (environments.some((id) => sameId(id, detail?.id)))
          void queryClient.invalidateQueries({ queryKey: cardDetailKeys.of(uuid), exact: true });
      },
    );
  }, [placedIn, queryClient, uuid]);

  return { query, card, trail, environmentId, rights };
}

export function useCardHistory(uuid: string | null) {
  return useQuery({
    queryKey: cardScopeKeys.historyOf(uuid ?? ""),
    queryFn: ({ signal }) => fetchHistory(uuid ?? "", signal),
    enabled: isCardUuid(uuid),
    staleTime: HISTORY_STALE_MS,
    retry: retryUnlessMissing,
  });
}

/** Adds a pushed line to a cached history unless it is there already. */
export function withAppended(
  list: HistoryEntry[] | undefined,
  entry: HistoryEntry,
): HistoryEntry[] {
  const current = list ?? [];
  const id = entry.id ?? entry.history_id;
  if (id !== undefined && current.some((e) => sameId(e.id ?? e.history_id, id))) return current;
  return [entry, ...current];
}

export function useCardLive(
  enterpriseId: number | null,
  environmentId: number | null,
  card: DetailCard | undefined,
) {
  const queryClient = useQueryClient();
  const { user } = useAuth();
  const cardId = card?.id ?? null;
  const uuid = card?.uuid ?? null;
  const table = useMemo<HandlerTable>(() => {
    const touches = (data: Record<string, unknown>) => {
      const inner = field(data.card, "card") ?? data.card;
      return [
        data.card_id,
        field(inner, "id"),
        field(data.card, "card_id"),
        data.parent_card_id,
        field(inner, "parent_card_id"),
      ].some((id) => cardId !== null && sameId(id, cardId));
    };
    const refetch = (data: Record<string, unknown>) => {
      if (!uuid || !touches(data) || isOwnChange(data.actor_id, user?.id)) return;
      void queryClient.invalidateQueries({ queryKey: cardDetailKeys.of(uuid), exact: true });
    };
    return withDottedNames({
      "card.updated": refetch,
      "card.moved": refetch,
      "card.created": refetch,
      "card.deleted": refetch,
      "comment.created": refetch,
      "comment.updated": refetch,
      "comment.deleted": refetch,
      "card.history_appended": (data) => {
        if (!uuid || !(sameId(data.card_uuid, uuid) || sameId(data.card_id, cardId))) return;
        const entry = data.entry as HistoryEntry | undefined;
        if (!entry || typeof entry !== "object") return;
        queryClient.setQueryData<HistoryEntry[]>(cardScopeKeys.historyOf(uuid), (list) =>
          withAppended(list, entry),
        );
        // A line whose related card the event leaves unnamed is read again, as this reader may.
        if (entry.old_value_restricted === true || entry.new_value_restricted === true)
          void queryClient.invalidateQueries({
            queryKey: cardScopeKeys.historyOf(uuid),
            exact: true,
          });
      },
    });
  }, [cardId, queryClient, user?.id, uuid]);
  useEnvironmentWS(enterpriseId, environmentId, table);
}
