// The further pages of one column, asked only once the column is scrolled near its end: by
// cursor when the snapshot gave one, else by page number.
import { useInfiniteQuery, useQueryClient } from "@tanstack/react-query";
import { useCallback, useMemo, useState } from "react";
import { columnPageKeys } from "../../../core/query/keys";
import { itemCardId } from "../../../core/work/boardCache";
import { retryUnlessRefused } from "../../../core/work/boardQueries";
import { nextColumnPageParam, type BoardView } from "../../../core/work/boardView";
import type { CardPivot, Pipeline } from "../../../core/work/types";
import { fetchColumnPage } from "../api/requests";

export const COLUMN_PAGE_STALE_MS = 30_000;

/** The column as drawn: its first page, then the loaded pages, each card once. */
export function drawnItems(
  first: readonly CardPivot[],
  pages: readonly CardPivot[][],
): CardPivot[] {
  const seen = new Set<string>();
  const out: CardPivot[] = [];
  for (const item of [...first, ...pages.flat()]) {
    const id = itemCardId(item);
    const pivot = item.card_pivot_id === undefined ? null : `p${String(item.card_pivot_id)}`;
    if (id !== null && seen.has(id)) continue;
    if (pivot !== null && seen.has(pivot)) continue;
    if (id !== null) seen.add(id);
    if (pivot !== null) seen.add(pivot);
    out.push(item);
  }
  return out;
}

export function useColumnPages(environmentId: number, pipeline: Pipeline, view: BoardView) {
  const queryClient = useQueryClient();
  const queryKey = columnPageKeys.pages(environmentId, pipeline.id, view);
  const firstParam = nextColumnPageParam(pipeline.cards);
  const [started, setStarted] = useState(() => queryClient.getQueryData(queryKey) !== undefined);
  const pages = useInfiniteQuery({
    queryKey,
    queryFn: ({ pageParam, signal }) => fetchColumnPage(pipeline.id, view, pageParam, signal),
    initialPageParam: firstParam ?? { nextPage: 2 },
    getNextPageParam: (last) => nextColumnPageParam(last),
    enabled: started && !pipeline.is_optimistic,
    staleTime: COLUMN_PAGE_STALE_MS,
    refetchOnWindowFocus: false,
    retry: retryUnlessRefused,
  });

  const loaded = pages.data?.pages;
  const items = useMemo(
    () =>
      drawnItems(
        pipeline.cards.data,
        (loaded ?? []).map((page) => page.cards),
      ),
    [pipeline.cards.data, loaded],
  );
  const hasMore = loaded && loaded.length > 0 ? pages.hasNextPage : firstParam !== null;
  const busy = pages.isFetching;

  const loadMore = useCallback(() => {
    if (busy || !hasMore) return;
    if (!started) setStarted(true);
    else void pages.fetchNextPage();
  }, [busy, hasMore, started, pages]);

  return { items, hasMore, loading: busy, loadMore };
}
