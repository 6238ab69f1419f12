// What the global search shows and where a chosen card leads, free of React.
import type { Environment, Folder } from "../../../core/work/types";
import { foldText, idText, readFlag, readId, sameId } from "../../../core/work/values";
import type { SearchCard } from "../api/types";

export interface Highlight {
  before: string;
  match: string;
  after: string;
}

/** The text split around the first match of the query, ignoring case and accents. */
export function highlight(text: string, query: string): Highlight {
  const needle = foldText(query.trim());
  // Folding keeps one character per precomposed letter, so indexes carry over.
  const index = needle === "" ? -1 : foldText(text).indexOf(needle);
  if (index < 0 || foldText(text).length !== text.length) {
    return { before: text, match: "", after: "" };
  }
  return {
    before: text.slice(0, index),
    match: text.slice(index, index + needle.length),
    after: text.slice(index + needle.length),
  };
}

/** One entry per card: by `uuid`, else by `id`, the first kept. */
export function uniqueCards(cards: SearchCard[]): SearchCard[] {
  const seen = new Set<string>();
  return cards.filter((card) => {
    const key = idText(card.uuid) ?? `#${String(card.id)}`;
    if (seen.has(key)) return false;
    seen.add(key);
    return true;
  });
}

export interface Names {
  folders: Folder[];
  environments: Environment[];
  /** Cards already loaded, to name a parent the card itself does not describe. */
  cards: SearchCard[];
}

/** The path shown after a card: its place, then the titles of its ancestors. */
export function cardPath(
  card: SearchCard,
  names: Names,
  labels: { myTasks: string; environment: string; column: string },
): string {
  const parts: string[] = [];
  if (readFlag(card.private) === 1) {
    parts.push(labels.myTasks);
  } else {
    const placement = card.card_pivots?.[0];
    const environmentId =
      placement?.environment?.id ?? placement?.environment_id ?? card.environment_id;
    const known = names.environments.find((environment) => sameId(environment.id, environmentId));
    const folderId = placement?.environment?.folder_id ?? known?.folder_id;
    const folder = names.folders.find((entry) => sameId(entry.id, folderId));
    if (folder) parts.push(folder.name);
    parts.push(placement?.environment?.name || known?.name || labels.environment);
    parts.push(placement?.column?.name || labels.column);
  }
  const tree = card.parent_info_tree ?? [];
  if (tree.length > 0) {
    for (const ancestor of tree) if (ancestor.title) parts.push(ancestor.title);
  } else {
    const parentId = readId(card.parent_card_id) ?? readId(card.parent_card?.id);
    if (parentId !== null) {
      const loaded = names.cards.find((other) => sameId(other.id, parentId));
      parts.push(card.parent_card?.title || loaded?.title || `#${parentId}`);
    }
  }
  return parts.join(" / ");
}

export type CardDestination =
  | { kind: "private"; path: string }
  | { kind: "environment"; environment: Environment; path: string }
  | { kind: "unresolved" };

/**
 * Where a chosen card opens: a subtask opens its top-level card with the subtask named; a
 * private card opens in the inbox; any other card in its environment's board.
 */
export function cardDestination(
  card: SearchCard,
  names: Names,
  enterpriseUuid: string,
): CardDestination {
  const top = card.parent_info_tree?.[0] ?? (card.parent_card_id ? card.parent_card : null);
  const topId = idText(top?.uuid) ?? idText(top?.id) ?? idText(card.parent_card_id);
  const target = topId ?? idText(card.uuid) ?? String(card.id);
  const chosen = idText(card.uuid) ?? String(card.id);
  const subtask = target !== chosen ? chosen : null;
  if (readFlag(card.private) === 1) {
    const query = new URLSearchParams({ task_id: target });
    if (subtask) query.set("open_subtask", subtask);
    return { kind: "private", path: `/c/${enterpriseUuid}/inbox?${query.toString()}` };
  }
  const parentOf = (child: SearchCard) =>
    names.cards.find((other) => sameId(other.id, child.parent_card_id ?? child.parent_card?.id));
  let environmentId: unknown =
    card.card_pivots?.[0]?.environment_id ?? card.card_pivots?.[0]?.environment?.id;
  for (
    let parent = parentOf(card), hops = 0;
    environmentId == null && parent && hops < 20;
    hops++
  ) {
    environmentId =
      parent.card_pivots?.[0]?.environment_id ?? parent.card_pivots?.[0]?.environment?.id;
    parent = parentOf(parent);
  }
  environmentId ??= card.environment_id;
  const environment = names.environments.find((entry) => sameId(entry.id, environmentId));
  if (!environment) return { kind: "unresolved" };
  const suffix = subtask ? `?open_subtask=${encodeURIComponent(subtask)}` : "";
  return {
    kind: "environment",
    environment,
    path: `/c/${enterpriseUuid}/e/${environment.uuid}/t/${encodeURIComponent(target)}/k${suffix}`,
  };
}
