// What the header shows: the breadcrumb (the stacked cards, else the card's ancestors and the
// card) and the visibility line.
import type { DetailCard, TrailEntry } from "../api/types";

export interface Crumb {
  uuid: string;
  title: string;
}

export function breadcrumbOf(
  stack: readonly string[],
  titles: Readonly<Record<string, string>>,
  trail: readonly TrailEntry[],
  card: DetailCard,
): Crumb[] {
  if (stack.length > 1) return stack.map((uuid) => ({ uuid, title: titles[uuid] ?? "" }));
  const ancestors = trail
    .slice(1)
    .filter(
      (entry): entry is TrailEntry & { uuid: string } =>
        typeof entry.uuid === "string" && entry.uuid !== "",
    )
    .map((entry) => ({ uuid: entry.uuid, title: entry.title ?? entry.name ?? "" }));
  return [
    ...ancestors,
    { uuid: card.uuid, title: typeof card.title === "string" ? card.title : "" },
  ];
}

export function visibilityKey(card: DetailCard, userId: number | null): string {
  const privacy = Number(card.private ?? 0);
  if (privacy === 1)
    return card.user_id === userId ? "task_private_only_me" : "task_private_project";
  if (privacy === 2) return "task_private_only_me";
  return "task_visible_to_all";
}
