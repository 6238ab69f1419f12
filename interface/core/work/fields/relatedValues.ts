// Relation values that arrive without their related card named. The service names a related card
// only to readers who may read it, and live events, which reach every member of a channel at
// once, name none ("relation_restricted"). Merged into a card this window holds, such a value
// keeps the local form while it points at the same card; pointing elsewhere, it needs this
// reader's own read of the card.
import { field, isRecord, readId } from "../values";

type Entry = Record<string, unknown>;

function fieldIdOf(entry: unknown): number | null {
  return readId(field(entry, "input_card_id") ?? field(entry, "input_id"));
}

function unnamedRelation(entry: unknown): entry is Entry {
  return (
    isRecord(entry) && entry.relation_restricted === true && readId(entry.relation_card_id) !== null
  );
}

/** The local value of the same field when it points at the same card as `entry`. */
function localTwin(local: unknown, entry: Entry): Entry | null {
  if (!Array.isArray(local)) return null;
  const id = fieldIdOf(entry);
  const twin = local.find((held: unknown) => id !== null && fieldIdOf(held) === id);
  return isRecord(twin) && readId(twin.relation_card_id) === readId(entry.relation_card_id)
    ? twin
    : null;
}

/** `incoming` values over the `local` ones: an unnamed relation to the same card stays local. */
export function mergeRelatedValues(local: unknown, incoming: unknown): unknown {
  if (!Array.isArray(incoming) || !incoming.some(unnamedRelation)) return incoming;
  return incoming.map((entry: unknown) =>
    unnamedRelation(entry) ? (localTwin(local, entry) ?? entry) : entry,
  );
}

/** Whether the local values (of a card held here) cannot name a related card of `incoming`. */
export function needsOwnRead(local: unknown, incoming: unknown): boolean {
  if (!Array.isArray(local) || !Array.isArray(incoming)) return false;
  return incoming.some((entry: unknown) => unnamedRelation(entry) && !localTwin(local, entry));
}
