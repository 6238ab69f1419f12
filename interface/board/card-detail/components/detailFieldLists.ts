// What the field panel reads of the open card: its placement and the custom fields' lists the
// detail answer carried.
import { useQuery } from "@tanstack/react-query";
import { cardDetailQuery } from "../../../core/work/cardDetail";
import type { DetailCard, Placement } from "../api/types";

/** The card's first visible placement, else its first. */
export function placementOf(card: DetailCard): Placement | undefined {
  const placements = card.card_pivots_filtered?.length
    ? card.card_pivots_filtered
    : (card.card_pivots ?? []);
  return placements[0];
}

/** The detail's own lists of the card's custom fields, when it carried them. */
export function useDetailFieldLists(card: DetailCard) {
  const detail = useQuery({ ...cardDetailQuery(card.uuid ?? ""), enabled: false });
  const list = (name: string) => {
    const value = detail.data?.[name];
    return Array.isArray(value) ? value : undefined;
  };
  return {
    definitions: list("environment_inputs"),
    contentInputs: list("content_inputs"),
    files: list("files"),
  };
}
