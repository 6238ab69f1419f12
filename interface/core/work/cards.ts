// Readers of cards and what hangs from them: status, title, identity, labels, responsible users
// and the rich-text body.
import { field, idText, isAbsent, isRecord, readId, sameId } from "./values";

export type CardStatus = "pending" | "in_progress" | "completed";

/** Completed wins over in progress: a card with both instants set is completed. */
export function cardStatus(card: { date_conclusion?: unknown; progress?: unknown }): CardStatus {
  if (!isAbsent(card.date_conclusion)) return "completed";
  if (!isAbsent(card.progress)) return "in_progress";
  return "pending";
}

/** The title to show; null when only blanks, for the caller's "untitled" text. */
export function cardTitle(card: { title?: unknown }): string | null {
  return typeof card.title === "string" && card.title.trim() !== "" ? card.title : null;
}

/** Only a hyphenated text of 30 characters or more is worth a card-detail request. */
export function isCardUuid(value: unknown): value is string {
  return typeof value === "string" && value.includes("-") && value.trim().length >= 30;
}

export interface CardRef {
  id?: unknown;
  uuid?: unknown;
}

/** A board item matches a reference when any of its ids equals the reference's id or uuid. */
export function matchesCardRef(item: unknown, ref: CardRef): boolean {
  const candidates = [
    field(item, "id"),
    field(item, "uuid"),
    field(item, "card_id"),
    field(field(item, "card"), "id"),
    field(field(item, "card"), "uuid"),
  ];
  const wanted = [ref.id, ref.uuid].filter((value) => idText(value) !== null);
  return candidates.some((candidate) => wanted.some((value) => sameId(candidate, value)));
}

/** The user id of a `responsable` entry: `user.id`, else `user_id`, else `id`. */
export function responsibleUserId(link: unknown): number | null {
  return (
    readId(field(field(link, "user"), "id")) ??
    readId(field(link, "user_id")) ??
    readId(field(link, "id"))
  );
}

export interface CardLabel {
  /** The association's own id, used to remove it. */
  associationId: number | null;
  labelId: number;
  name: string;
  color: string | null;
}

/** Label associations as drawn: null labels skipped, one entry per label (the first kept). */
export function cardLabels(card: {
  label_cards_active?: unknown;
  label_cards?: unknown;
}): CardLabel[] {
  const list = Array.isArray(card.label_cards_active)
    ? card.label_cards_active
    : Array.isArray(card.label_cards)
      ? card.label_cards
      : [];
  const seen = new Set<number>();
  const labels: CardLabel[] = [];
  for (const entry of list) {
    if (!isRecord(entry)) continue;
    if ("label_card" in entry && entry.label_card === null) continue;
    const label = isRecord(entry.label_card)
      ? entry.label_card
      : isRecord(entry.label)
        ? entry.label
        : entry;
    const labelId =
      readId(field(entry.label_card, "id")) ??
      readId(entry.label_card_id) ??
      readId(entry.label_id) ??
      readId(field(entry.label, "id"));
    if (labelId === null || seen.has(labelId)) continue;
    seen.add(labelId);
    labels.push({
      associationId: readId(entry.id),
      labelId,
      name: typeof label.name === "string" ? label.name : "",
      color: typeof label.color === "string" ? label.color : null,
    });
  }
  return labels;
}

export interface TextLeaf {
  text: string;
  [mark: string]: unknown;
}

export interface BlockNode {
  type: string;
  children: Array<BlockNode | TextLeaf>;
  [attribute: string]: unknown;
}

export function emptyDocument(): BlockNode[] {
  return [{ type: "p", children: [{ text: "" }] }];
}

/** The card body: a JSON array of nodes; plain text opens as one paragraph holding it. */
export function readContentDocument(content: unknown): BlockNode[] {
  if (typeof content !== "string" || content.trim() === "") return emptyDocument();
  try {
    const parsed: unknown = JSON.parse(content);
    if (Array.isArray(parsed) && parsed.length > 0 && parsed.every(isRecord)) {
      return parsed as BlockNode[];
    }
  } catch {
    // Not JSON: the raw text below.
  }
  return [{ type: "p", children: [{ text: content }] }];
}

export interface Mention {
  type: "mention";
  value: string;
  user_id: number;
  id: string;
}

function firstText(node: unknown): string {
  if (!isRecord(node)) return "";
  if (typeof node.text === "string") return node.text;
  if (!Array.isArray(node.children)) return "";
  for (const child of node.children) {
    const text = firstText(child);
    if (text !== "") return text;
  }
  return "";
}

/** Links whose `url` is "user:<id>" are mentions; collected from the whole tree. */
export function collectMentions(nodes: unknown): Mention[] {
  const found: Mention[] = [];
  const walk = (node: unknown) => {
    if (Array.isArray(node)) return node.forEach(walk);
    if (!isRecord(node)) return;
    if (node.type === "a" && typeof node.url === "string" && node.url.startsWith("user:")) {
      const userId = readId(node.url.slice("user:".length));
      if (userId !== null) {
        found.push({
          type: "mention",
          value: firstText(node),
          user_id: userId,
          id: typeof node.id === "string" || typeof node.id === "number" ? String(node.id) : "",
        });
      }
    }
    if (Array.isArray(node.children)) node.children.forEach(walk);
  };
  walk(nodes);
  return found;
}
