// The card a relation points at, named by its id: its uuid (the detail read once by id, kept
// under its uuid so the detail view finds it), and the record of the environment it lives in,
// whose rights and fields apply to it even when another environment is open.
import { useQuery, useQueryClient } from "@tanstack/react-query";
import type { ServiceError } from "../../../core/api/errors";
import { fetchEnvironmentByUuid } from "../../../core/environment/api";
import { useEnvironmentContext } from "../../../core/environment/EnvironmentProvider";
import { cardDetailKeys } from "../../../core/query/keys";
import { useAuth } from "../../../core/session/AuthProvider";
import { fetchCardDetail } from "../../../core/work/cardDetail";
import { hasMinPermission } from "../../../core/work/rights";
import type { Environment } from "../../../core/work/types";
import { cardDetailFeatureKeys } from "../api/keys";
import type { DetailCard } from "../api/types";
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

/** The card's first visible placement's environment uuid. */
function environmentUuidOf(card: DetailCard | undefined): string | null {
  const list = card?.card_pivots_filtered?.length ? card.card_pivots_filtered : card?.card_pivots;
  const uuid = list?.[0]?.environment?.uuid;
  return typeof uuid === "string" && uuid ? uuid : null;
}

/** The environment the card lives in (the open one when it is that) and whether the user edits. */
export function useCardEnvironment(card: DetailCard | undefined) {
  const { environment: open } = useEnvironmentContext();
  const { role } = useAuth();
  const uuid = environmentUuidOf(card);
  const isOpen = uuid !== null && open?.uuid === uuid;
  const fetched = useQuery({
    queryKey: cardDetailFeatureKeys.environment(uuid ?? ""),
    queryFn: () => fetchEnvironmentByUuid(uuid ?? ""),
    enabled: uuid !== null && !isOpen,
    staleTime: 60_000,
  });
  const environment: Environment | null = isOpen ? open : (fetched.data ?? null);
  return {
    environment,
    uuid,
    canEdit: environment !== null && hasMinPermission(environment, "edit", role),
  };
}
