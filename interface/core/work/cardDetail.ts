// The card detail (GET /card/v2/{uuid}) as every reader asks for it: the detail view, and the
// board's prefetch when a card is hovered.
import { queryOptions } from "@tanstack/react-query";
import { api } from "../api/client";
import { bodyOf } from "../api/request";
import { cardDetailKeys } from "../query/keys";
import type { Card } from "./types";
import { field, isRecord } from "./values";

export const CARD_DETAIL_STALE_MS = 5 * 60_000;

/** The caller's right on the card, as the service checks the card's changes. */
export interface CardPermission {
  role_environment?: unknown;
  environment_id?: number | null;
}

export interface CardDetail {
  card: Card;
  environment_inputs: unknown[];
  permission?: CardPermission;
  [field: string]: unknown;
}

export async function fetchCardDetail(uuid: string, signal?: AbortSignal): Promise<CardDetail> {
  const body = await bodyOf(api.get<unknown>(`/card/v2/${encodeURIComponent(uuid)}`, { signal }));
  const card = field(body, "card");
  const inputs = field(body, "environment_inputs");
  return {
    ...(isRecord(body) ? body : {}),
    card: (isRecord(card) ? card : {}) as Card,
    environment_inputs: Array.isArray(inputs) ? inputs : [],
  };
}

export function cardDetailQuery(uuid: string) {
  return queryOptions({
    queryKey: cardDetailKeys.of(uuid),
    queryFn: ({ signal }) => fetchCardDetail(uuid, signal),
    staleTime: CARD_DETAIL_STALE_MS,
  });
}
