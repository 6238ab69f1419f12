// The conversation registry built from GET /chats: favourites first, then channels,
// environments and directs that are not favourites; records without an id are dropped.
import type { Chat, ChatListing, Message } from "../api/types";

/** Conversations by id, in the list's order (favourites first). */
export type ChatMap = ReadonlyMap<string, Chat>;

function list(value: unknown): Chat[] {
  return Array.isArray(value) ? (value as Chat[]) : [];
}

export function favouritesOf(listing: ChatListing): Chat[] {
  const favourites = listing.favorites;
  if (Array.isArray(favourites)) return favourites;
  if (favourites && typeof favourites === "object") {
    return [
      ...list(favourites.directs),
      ...list(favourites.environments),
      ...list(favourites.channel),
    ];
  }
  return [];
}

export function populateFromList(listing: ChatListing): ChatMap {
  const out = new Map<string, Chat>();
  const valid = (chat: Chat | null | undefined): chat is Chat =>
    !!chat && (typeof chat.id === "number" || typeof chat.id === "string");
  for (const chat of favouritesOf(listing).filter(valid)) {
    out.set(String(chat.id), { ...chat, is_favorite: true });
  }
  for (const chat of [
    ...list(listing.channel),
    ...list(listing.environments),
    ...list(listing.directs),
  ].filter(valid)) {
    if (out.has(String(chat.id))) continue;
    out.set(String(chat.id), { ...chat, is_favorite: false });
  }
  return out;
}

export function updateChats(
  chats: ChatMap,
  entries: ReadonlyArray<{ id: number; unread_messages?: number; last_message?: Message | null }>,
): ChatMap {
  let next: Map<string, Chat> | null = null;
  for (const entry of entries) {
    const known = (next ?? chats).get(String(entry.id));
    if (!known) continue;
    next ??= new Map(chats);
    next.set(String(entry.id), {
      ...known,
      unread_messages: entry.unread_messages ?? known.unread_messages,
      last_message: entry.last_message ?? known.last_message,
    });
  }
  return next ?? chats;
}

export function totalUnreadMessages(chats: ChatMap): number {
  return [...chats.values()].reduce((sum, chat) => sum + (chat.unread_messages ?? 0), 0);
}

/** "99+" above 99. */
export function unreadLabel(count: number): string {
  return count > 99 ? "99+" : String(count);
}

export interface ChatSections {
  favorites: Chat[];
  directs: Chat[];
  environments: Chat[];
  channels: Chat[];
}

export function sectionsOf(chats: ChatMap): ChatSections {
  const all = [...chats.values()];
  const rest = all.filter((chat) => !chat.is_favorite);
  return {
    favorites: all.filter((chat) => chat.is_favorite),
    directs: rest.filter((chat) => chat.kind === "direct"),
    environments: rest.filter((chat) => chat.kind === "environment"),
    channels: rest.filter((chat) => chat.kind === "channel"),
  };
}

/** The direct conversation with a member: the one named after them. */
export function directWith(chats: ChatMap, memberName: string): Chat | null {
  return (
    [...chats.values()].find((chat) => chat.kind === "direct" && chat.name === memberName) ?? null
  );
}

/** A copy with one conversation changed (or added at the end). */
export function withChat(
  chats: ChatMap,
  id: number | string,
  change: (chat: Chat | undefined) => Chat | null,
): ChatMap {
  const next = new Map(chats);
  const changed = change(chats.get(String(id)));
  if (changed) next.set(String(id), changed);
  else next.delete(String(id));
  return next;
}
