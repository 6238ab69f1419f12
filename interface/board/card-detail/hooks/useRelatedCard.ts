// The card a relation points at, named by its id: its uuid (the detail read once by id, kept
// under its uuid so the detail view finds it, with the user's right on the card).
import { useQuery, useQueryClient } from "@tanstack/react-query";
import type { ServiceError } from "../../../core/api/errors";
import { cardDetailKeys } from "../../../core/query/keys";
import { fetchCardDetail } from "../../../core/work/cardDetail";
import { cardDetailFeatureKeys } from "../api/keys";
import { retryUnlessMissing } from "./useCardDetail";

/** The uuid of the card with this id; the detail answer is cached under it on the way. */
export function useRelatedCardUuid(cardId: number) {
  const queryClient = useQueryClient();
  return useQuery({
    queryKey: cardDetailFeatureKeys.relatedUuid(cardId),
    queryFn: async ({ signal }) => {
      const detail = await fetchCardDetail(String(cardId), signal);
      const uuid = typeof detail.card.uuid === "string" ? detail.card.uuid : "";
      if (!uuid) {
        const missing: ServiceError = { status: 404, message: "not found" };
        throw missing;
      }
      queryClient.setQueryData(cardDetailKeys.of(uuid), detail);
      return uuid;
    },
    // A card keeps its uuid; the detail itself follows its own freshness.
    staleTime: Infinity,
    retry: retryUnlessMissing,
  });
}
