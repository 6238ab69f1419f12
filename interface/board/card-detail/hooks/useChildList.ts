// A card's subtasks or checklist items, page by page ("load more"), under the core's list keys so
// every card operation patches them; the search waits 300 ms after typing stops.
import { useInfiniteQuery } from "@tanstack/react-query";
import { useEffect, useState } from "react";
import { cardDetailFeatureKeys } from "../api/keys";
import { fetchChildren } from "../api/requests";

const SEARCH_DELAY_MS = 300;

export function useDebounced(value: string, delay = SEARCH_DELAY_MS): string {
  const [settled, setSettled] = useState(value);
  useEffect(() => {
    const timer = setTimeout(() => setSettled(value), delay);
    return () => clearTimeout(timer);
  }, [value, delay]);
  return settled;
}

export function useChildList(
  kind: "subtask" | "checklist",
  cardId: number,
  step: "pending" | "finish",
  search: string,
  sortBy: string,
) {
  const query = useInfiniteQuery({
    queryKey: cardDetailFeatureKeys.children(kind, cardId, step, search, sortBy),
    queryFn: ({ pageParam, signal }) =>
      fetchChildren(cardId, kind, { step, search, sortBy, page: pageParam }, signal),
    initialPageParam: 1,
    getNextPageParam: (last) =>
      last.current_page < last.last_page ? last.current_page + 1 : undefined,
  });
  const items = query.data?.pages.flatMap((page) => page.data) ?? [];
  return { query, items };
}
