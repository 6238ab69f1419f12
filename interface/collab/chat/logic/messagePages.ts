// The paged messages of a conversation in the Query cache (["chat-messages", chatId]): pages
// from the newest (page 1) back; each page holds its messages oldest first.
import type { InfiniteData } from "@tanstack/react-query";
import type { Message, MessagePage } from "../api/types";

export type MessagePages = InfiniteData<MessagePage, number>;

/** Oldest loaded first, newest last. */
export function flatMessages(pages: InfiniteData<MessagePage, unknown> | undefined): Message[] {
  if (!pages) return [];
  const out: Message[] = [];
  for (let i = pages.pages.length - 1; i >= 0; i--) out.push(...pages.pages[i].data);
  return out;
}

export function hasMessage(pages: MessagePages | undefined, id: number | string): boolean {
  return !!pages?.pages.some((page) => page.data.some((message) => message.id === id));
}

function mapNewest(pages: MessagePages, change: (data: Message[]) => Message[]): MessagePages {
  if (pages.pages.length === 0) return pages;
  const [newest, ...rest] = pages.pages;
  return { ...pages, pages: [{ ...newest, data: change(newest.data) }, ...rest] };
}

/** Appends at the end of the newest page unless a message with that id is on any page. */
export function appendMessage(
  pages: MessagePages | undefined,
  message: Message,
): MessagePages | undefined {
  if (!pages || hasMessage(pages, message.id)) return pages;
  return mapNewest(pages, (data) => [...data, message]);
}

export function removeMessage(
  pages: MessagePages | undefined,
  id: number | string,
): MessagePages | undefined {
  if (!pages) return pages;
  return {
    ...pages,
    pages: pages.pages.map((page) => ({
      ...page,
      data: page.data.filter((message) => message.id !== id),
    })),
  };
}

/** Replaces the optimistic message by the stored one (kept once, at the end). */
export function confirmMessage(
  pages: MessagePages | undefined,
  tempId: string,
  stored: Message,
): MessagePages | undefined {
  return appendMessage(removeMessage(pages, tempId), stored);
}

export function patchMessage(
  pages: MessagePages | undefined,
  id: number | string,
  change: (message: Message) => Message,
): MessagePages | undefined {
  if (!pages) return pages;
  return {
    ...pages,
    pages: pages.pages.map((page) =>
      page.data.some((message) => message.id === id)
        ? {
            ...page,
            data: page.data.map((message) => (message.id === id ? change(message) : message)),
          }
        : page,
    ),
  };
}

export function findMessage(pages: MessagePages | undefined, id: number | string): Message | null {
  for (const page of pages?.pages ?? []) {
    const found = page.data.find((message) => message.id === id);
    if (found) return found;
  }
  return null;
}

export function temporaryMessageId(now: number = Date.now()): string {
  let random = "";
  while (random.length < 8) random += Math.random().toString(36).slice(2);
  return `temp-${now}-${random.slice(0, 8)}`;
}
