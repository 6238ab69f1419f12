// The messages of a conversation, page by page (page 1 = newest), and the cache changes every
// action and live event makes to them.
import { useInfiniteQuery, useQueryClient, type QueryClient } from "@tanstack/react-query";
import { useCallback } from "react";
import { chatKeys } from "../api/keys";
import { fetchMessages } from "../api/requests";
import type { Message } from "../api/types";
import {
  appendMessage,
  confirmMessage,
  patchMessage,
  removeMessage,
  type MessagePages,
} from "../logic/messagePages";

export function useMessagePages(chatId: number | null) {
  return useInfiniteQuery({
    queryKey: chatKeys.messages(chatId ?? ""),
    queryFn: ({ pageParam }) => fetchMessages(chatId!, pageParam),
    initialPageParam: 1,
    getNextPageParam: (last) =>
      last.current_page < last.last_page ? last.current_page + 1 : undefined,
    enabled: chatId !== null,
    refetchOnMount: "always",
  });
}

export function messageCache(queryClient: QueryClient, chatId: number) {
  const key = chatKeys.messages(chatId);
  const change = (fn: (pages: MessagePages | undefined) => MessagePages | undefined) =>
    queryClient.setQueryData<MessagePages>(key, (was) => fn(was));
  return {
    read: () => queryClient.getQueryData<MessagePages>(key),
    append: (message: Message) => change((pages) => appendMessage(pages, message)),
    remove: (id: number | string) => change((pages) => removeMessage(pages, id)),
    confirm: (tempId: string, stored: Message) =>
      change((pages) => confirmMessage(pages, tempId, stored)),
    patch: (id: number | string, fn: (message: Message) => Message) =>
      change((pages) => patchMessage(pages, id, fn)),
  };
}

export function useMessageCache(chatId: number | null) {
  const queryClient = useQueryClient();
  return useCallback(
    () => (chatId === null ? null : messageCache(queryClient, chatId)),
    [queryClient, chatId],
  );
}
