// A card that a relation field points at, opened over the card that holds the field. The address
// carries it, so a reload reopens it: `open_subtask` = the related card's id, `relation_view` =
// "true" and `relation_from_title` = the title of the card it was opened from.

export const RELATED_ADDRESS_KEYS = [
  "open_subtask",
  "relation_view",
  "relation_from_title",
] as const;

export interface RelatedView {
  /** The related card's id. */
  cardId: number;
  /** The title of the card underneath. */
  fromTitle: string;
}

/** The related card the address opens; null unless `relation_view` is "true" with a card id. */
export function relatedViewOf(search: URLSearchParams): RelatedView | null {
  if (search.get("relation_view") !== "true") return null;
  const text = (search.get("open_subtask") ?? "").trim();
  if (!/^\d+$/.test(text)) return null;
  const cardId = Number(text);
  if (!Number.isSafeInteger(cardId) || cardId <= 0) return null;
  return { cardId, fromTitle: search.get("relation_from_title") ?? "" };
}

/** The query with the related card opened (replacing any subtask or related card shown). */
export function withRelatedView(search: URLSearchParams, view: RelatedView): URLSearchParams {
  const next = new URLSearchParams(search);
  next.set("open_subtask", String(view.cardId));
  next.set("relation_view", "true");
  next.set("relation_from_title", view.fromTitle);
  return next;
}

/** The query with the related card closed: the three keys go, everything else stays. */
export function withoutRelatedView(search: URLSearchParams): URLSearchParams {
  const next = new URLSearchParams(search);
  for (const name of RELATED_ADDRESS_KEYS) next.delete(name);
  return next;
}
