// One conversation (["chat", chatId]); each answer becomes the open conversation.
import { useQuery, useQueryClient } from "@tanstack/react-query";
import { useCallback, useEffect } from "react";
import { chatKeys } from "../api/keys";
import { fetchChat, toggleFavorite } from "../api/requests";
import type { Chat, Participant } from "../api/types";
import { useChatContext } from "./ChatProvider";
import { notify } from "../../../core/shell/toast";

export function useChat(chatId: number | null) {
  const { setCurrentChat } = useChatContext();
  const query = useQuery({
    queryKey: chatKeys.one(chatId ?? ""),
    queryFn: () => fetchChat(chatId!),
    enabled: chatId !== null,
  });
  useEffect(() => {
    if (query.data) setCurrentChat(query.data);
  }, [query.data, setCurrentChat]);
  return query;
}

/** Changes to the cached conversation; the open conversation follows it. */
export function useChatPatch(chatId: number) {
  const queryClient = useQueryClient();
  return useCallback(
    (change: (chat: Chat) => Chat) =>
      queryClient.setQueryData<Chat>(chatKeys.one(chatId), (was) => (was ? change(was) : was)),
    [queryClient, chatId],
  );
}

export function participantsOf(chat: Chat | null | undefined): Participant[] {
  return (chat?.participants ?? []).filter((p): p is Participant => !!p && !!p.user);
}

/** The star: shown at once, sent, put back on failure. */
export function useFavoriteToggle() {
  const { setChatFavorite } = useChatContext();
  const queryClient = useQueryClient();
  return useCallback(
    async (chat: Chat) => {
      const was = Boolean(chat.is_favorite);
      const apply = (value: boolean) => {
        setChatFavorite(chat.id, value);
        queryClient.setQueryData<Chat>(chatKeys.one(chat.id), (old) =>
          old ? { ...old, is_favorite: value } : old,
        );
      };
      apply(!was);
      try {
        await toggleFavorite(chat.id);
      } catch (failure) {
        apply(was);
        notify.error((failure as { message?: string }).message ?? "Erro");
      }
    },
    [queryClient, setChatFavorite],
  );
}
