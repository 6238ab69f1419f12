// Ids of records made by optimistic updates, chosen so they can never clash with the service's:
// times in milliseconds, random fractions, negative numbers and "temp-" uuids.

/** A column: the current time in milliseconds, as both `id` and `client_key`. */
export function temporaryPipelineIds(now: number = Date.now()) {
  return { id: now, client_key: now, is_optimistic: true as const };
}

/** A card: one random fraction as every id, and "temp-" + it as the uuid. */
export function temporaryCardIds(random: number = Math.random()) {
  return { card_id: random, card_pivot_id: random, id: random, uuid: `temp-${random}` };
}

/** A checklist item: "temp-", the time in milliseconds, "-" and six base-36 characters. */
export function temporaryChecklistId(
  now: number = Date.now(),
  random: () => number = Math.random,
): string {
  let suffix = "";
  while (suffix.length < 6) suffix += Math.floor(random() * 36).toString(36);
  return `temp-${now}-${suffix}`;
}

/** A label: minus the time in milliseconds. */
export function temporaryLabelId(now: number = Date.now()): number {
  return -now;
}

/** True for an id or uuid that only an optimistic copy carries. */
export function isTemporaryId(value: unknown): boolean {
  if (typeof value === "string") return value.startsWith("temp-");
  return typeof value === "number" && (value < 0 || !Number.isInteger(value));
}
