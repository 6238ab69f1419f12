// The rules of the open-card stack, pure: which cards are stacked after each action, and how
// the detail opens where the user is.
import type { CardPanelSize } from "../types";
import { RELATED_ADDRESS_KEYS } from "./relatedView";

export type CardStack = readonly string[];

export function topOf(stack: CardStack): string | null {
  return stack.length > 0 ? (stack[stack.length - 1] ?? null) : null;
}

/** Opening from a list or board: on top already → unchanged; deeper → cut back to it; else pushed. */
export function openOnStack(stack: CardStack, uuid: string): CardStack {
  if (topOf(stack) === uuid) return stack;
  const at = stack.indexOf(uuid);
  if (at >= 0) return stack.slice(0, at + 1);
  return [...stack, uuid];
}

/** Loading from inside the detail (a parent link, a subtask): pushed unless already on top. */
export function loadOnStack(stack: CardStack, uuid: string): CardStack {
  return topOf(stack) === uuid ? stack : [...stack, uuid];
}

/** Back: the top goes and the one under it shows; with one card left the stack empties. */
export function popStack(stack: CardStack): CardStack {
  return stack.length > 1 ? stack.slice(0, -1) : [];
}

/** The address decides: no card → empty; a card that is not the top → the stack is just it. */
export function syncWithAddress(stack: CardStack, addressCard: string | null): CardStack {
  if (!addressCard) return stack.length === 0 ? stack : [];
  return topOf(stack) === addressCard ? stack : [addressCard];
}

/** The organisation preference that applies to a page outside environments. */
export type PanelArea = "my_calendar_style" | "my_tasks_style" | "my_notes_style" | "chats_style";

export function panelAreaOf(pathname: string): PanelArea {
  if (pathname.includes("/my-tasks/calendar")) return "my_calendar_style";
  if (pathname.includes("/my-tasks")) return "my_tasks_style";
  if (pathname.includes("/notes")) return "my_notes_style";
  if (pathname.includes("/chat")) return "chats_style";
  return "my_tasks_style";
}

export function isPanelSize(value: unknown): value is CardPanelSize {
  return value === "sidebar" || value === "modal" || value === "full";
}

/** Inside an environment its own size, elsewhere the area's; "sidebar" when none is set. */
export function layoutFor(
  pathname: string,
  environmentSize: unknown,
  preferences: Partial<Record<PanelArea, { card_painel_size?: unknown }>> | null,
): CardPanelSize {
  if (/\/e\/[^/]+/.test(pathname))
    return isPanelSize(environmentSize) ? environmentSize : "sidebar";
  const chosen = preferences?.[panelAreaOf(pathname)]?.card_painel_size;
  return isPanelSize(chosen) ? chosen : "sidebar";
}

const CARD_IN_PATH = /\/t\/([^/?#]+)\/(?:k|card)(?:\/|$)/;

/** The card the address names: `task_id` of the query, else the `/t/<uuid>/k|card` segment. */
export function cardInAddress(pathname: string, search: URLSearchParams): string | null {
  const fromQuery = search.get("task_id");
  if (fromQuery) return fromQuery;
  const match = CARD_IN_PATH.exec(pathname);
  return match?.[1] ? decodeURIComponent(match[1]) : null;
}

/** The page under an open card: the address without the card's segment and parameters. */
export function addressWithoutCard(pathname: string, search: URLSearchParams): string {
  const rest = new URLSearchParams(search);
  for (const name of ["task_id", "tab", "from", ...RELATED_ADDRESS_KEYS]) rest.delete(name);
  const path = pathname.replace(/\/t\/[^/]+\/k(\/|$)/, "/k$1");
  const query = rest.toString();
  return query ? `${path}?${query}` : path;
}
