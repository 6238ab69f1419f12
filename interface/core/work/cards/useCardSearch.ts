// The organisation-wide card search through the Query cache (`allCards`): pages from 1, the next
// one while the service names it; fresh for 60 seconds, one retry, off without a numeric
// organisation id.
import { useInfiniteQuery } from "@tanstack/react-query";
import { cardDestinationKeys } from "../../query/keys";
import { searchCards } from "./destinations";

export function useCardSearch(enterpriseId: number | null, text: string, enabled = true) {
  const searchable = enterpriseId !== null && /^\d+$/.test(String(enterpriseId));
  return useInfiniteQuery({
    queryKey: cardDestinationKeys.allCards(enterpriseId ?? "", text),
    queryFn: ({ pageParam }) => searchCards(enterpriseId as number, text, pageParam),
    initialPageParam: 1,
    getNextPageParam: (last) => last.nextPage ?? undefined,
    enabled: searchable && enabled,
    staleTime: 60_000,
    refetchOnWindowFocus: false,
    refetchOnReconnect: false,
    retry: 1,
  });
}
