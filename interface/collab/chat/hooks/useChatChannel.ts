// The open conversation's chat channel: new and system messages, reactions, edits, deletions,
// typing, and the membership, role and settings changes of the conversation.
import { useQueryClient } from "@tanstack/react-query";
import { isOwnChange } from "../../../core/live/ownChange";
import type { EventData } from "../../../core/live/handlerTable";
import { useChatWS } from "../../../core/live/useLiveScope";
import { chatKeys } from "../api/keys";
import { fetchMessages } from "../api/requests";
import type { Chat, Message, Participant, Reactions } from "../api/types";
import { useChatContext } from "./ChatProvider";
import { messageCache } from "./useMessages";

function inner(event: EventData): Record<string, unknown> {
  const data = event.data;
  return data && typeof data === "object" && !Array.isArray(data)
    ? (data as Record<string, unknown>)
    : {};
}

function id(value: unknown): number | null {
  const n = typeof value === "string" && /^\d+$/.test(value) ? Number(value) : value;
  return typeof n === "number" && Number.isFinite(n) ? n : null;
}

export function useChatChannel(
  chat: Chat | null | undefined,
  userId: number,
  onNewMessage: () => void,
) {
  const queryClient = useQueryClient();
  const { receiveTyping, updateChat } = useChatContext();
  const chatId = chat?.id ?? null;
  const patchChat = (change: (chat: Chat) => Chat) => {
    if (chatId === null) return;
    queryClient.setQueryData<Chat>(chatKeys.one(chatId), (was) => (was ? change(was) : was));
  };
  const forThisChat = (data: Record<string, unknown>) =>
    id(data.chat_id) === null || id(data.chat_id) === chatId;

  const appended = (event: EventData) => {
    const message = inner(event) as unknown as Message;
    if (chatId === null || message.id === undefined) return;
    messageCache(queryClient, chatId).append(message);
    onNewMessage();
  };

  useChatWS(chat?.ws_channel?.name, {
    // Messages stored between the first read of the page and the channel's joining came on no
    // channel: the newest page is read once more and what is missing is appended.
    "pusher:subscription_succeeded": () => {
      if (chatId === null) return;
      fetchMessages(chatId, 1)
        .then((page) => {
          const cache = messageCache(queryClient, chatId);
          for (const message of page.data) cache.append(message);
        })
        .catch(() => undefined);
    },
    "chat.message.sent": appended,
    "chat.system.event": appended,
    "chat.user.typing": (event) => {
      const data = inner(event);
      const typist = id(data.user_id);
      if (chatId === null || typist === null || isOwnChange(typist, userId)) return;
      receiveTyping({
        chatId,
        userId: typist,
        userName: typeof data.user_name === "string" ? data.user_name : "",
        isTyping: data.is_typing === true,
      });
    },
    "chat.message.reaction.updated": (event) => {
      const data = inner(event);
      const messageId = id(data.message_id);
      if (chatId === null || messageId === null) return;
      const reactions = (data.reactions ?? {}) as Reactions;
      messageCache(queryClient, chatId).patch(messageId, (message) => ({ ...message, reactions }));
    },
    "chat.message.deleted": (event) => {
      const messageId = id(inner(event).message_id);
      if (chatId === null || messageId === null) return;
      const now = new Date().toISOString();
      messageCache(queryClient, chatId).patch(messageId, (message) => ({
        ...message,
        deleted_at: now,
      }));
    },
    "chat.message.updated": (event) => {
      const update = inner(event) as unknown as Message;
      if (chatId === null || update.id === undefined) return;
      messageCache(queryClient, chatId).patch(update.id, (message) => ({ ...message, ...update }));
    },
    "chat.member.role.updated": (event) => {
      const data = inner(event);
      const member = id(data.user_id);
      if (!forThisChat(data) || member === null) return;
      patchChat((was) => ({
        ...was,
        participants: was.participants?.map((p) =>
          p?.user.id === member ? { ...p, role: data.role as Participant["role"] } : p,
        ),
      }));
    },
    "chat.settings.updated": (event) => {
      const data = inner(event);
      if (!forThisChat(data) || chatId === null) return;
      const settings = (data.settings ?? {}) as Chat["settings"];
      patchChat((was) => ({ ...was, settings: { ...was.settings, ...settings } }));
      updateChat(chatId, { settings: { ...chat?.settings, ...settings } });
    },
    "chat.member.added": (event) => {
      const data = inner(event);
      if (!forThisChat(data)) return;
      const incoming = [
        ...(Array.isArray(data.participants) ? (data.participants as Participant[]) : []),
        ...(data.participant ? [data.participant as Participant] : []),
      ].filter((p) => p?.user);
      patchChat((was) => {
        const known = new Set((was.participants ?? []).map((p) => p?.user.id));
        return {
          ...was,
          participants: [
            ...(was.participants ?? []),
            ...incoming.filter((p) => !known.has(p.user.id)),
          ],
        };
      });
    },
    "chat.member.removed": (event) => {
      const data = inner(event);
      const member = id(data.user_id);
      if (!forThisChat(data) || member === null) return;
      patchChat((was) => ({
        ...was,
        participants: was.participants?.filter((p) => p?.user.id !== member),
      }));
    },
  });
}
