// The window's conversation registry: the organisation's conversations with their unread
// counts, the open conversation and who is typing where. Rebuilt from every answer of the
// conversation list, kept in the session store across reloads, and fed by the member channel.
import { useQuery } from "@tanstack/react-query";
import {
  createContext,
  useCallback,
  useContext,
  useEffect,
  useMemo,
  useRef,
  useState,
  type ReactNode,
} from "react";
import { useNavigate } from "react-router";
import type { EventData } from "../../../core/live/handlerTable";
import { withDottedNames } from "../../../core/live/handlerTable";
import { isOwnChange } from "../../../core/live/ownChange";
import { useEnterpriseUserWS } from "../../../core/live/useLiveScope";
import { useEnterpriseContext } from "../../../core/organisation/EnterpriseProvider";
import { useAuth } from "../../../core/session/AuthProvider";
import { notify } from "../../../core/shell/toast";
import { readJson, removeKey, writeJson } from "../../../core/storage";
import { chatKeys } from "../api/keys";
import { fetchChats } from "../api/requests";
import type { Chat, Message } from "../api/types";
import {
  populateFromList,
  totalUnreadMessages,
  updateChats as mergeUnread,
  withChat,
  type ChatMap,
} from "../logic/registry";
import { createTypingList, type TypingByChat } from "../logic/typingList";

const CHATS_KEY = "chat:chats";
const CURRENT_KEY = "chat:currentChat";
const PRESENCE_REFRESH_MS = 60_000;

export interface ChatContextValue {
  chats: ChatMap;
  currentChat: Chat | null;
  typingByChatId: TypingByChat;
  isLoading: boolean;
  populateFromList: (chats: ChatMap) => void;
  updateChat: (chatId: number, fields: Partial<Chat>) => void;
  updateChats: (
    entries: ReadonlyArray<{ id: number; unread_messages?: number; last_message?: Message | null }>,
  ) => void;
  clearChatUnread: (chatId: number) => void;
  setChatFavorite: (chatId: number, favorite: boolean) => void;
  totalUnreadMessages: number;
  setCurrentChat: (chat: Chat | null) => void;
  /** Empties the open conversation's typing list (when it changes). */
  clearTyping: (chatId: number) => void;
  /** A typing event of the open conversation's channel. */
  receiveTyping: (event: {
    chatId: number;
    userId: number;
    userName: string;
    isTyping: boolean;
  }) => void;
}

const ChatContext = createContext<ChatContextValue | null>(null);

function storedChats(): ChatMap {
  const stored = readJson<Chat[]>("session", CHATS_KEY);
  const list = Array.isArray(stored) ? stored.filter((chat) => chat && chat.id !== undefined) : [];
  return new Map(list.map((chat) => [String(chat.id), chat]));
}

function numeric(value: unknown): number | null {
  const id = typeof value === "string" && /^\d+$/.test(value) ? Number(value) : value;
  return typeof id === "number" && Number.isFinite(id) ? id : null;
}

function dataOf(event: EventData): Record<string, unknown> {
  const inner = event.data;
  return inner && typeof inner === "object" && !Array.isArray(inner)
    ? (inner as Record<string, unknown>)
    : event;
}

export function ChatProvider({ children }: { children: ReactNode }) {
  const { user } = useAuth();
  const { enterprise } = useEnterpriseContext();
  const navigate = useNavigate();
  const enterpriseId = enterprise?.id ?? null;
  const userId = user?.id ?? null;
  const [chats, setChats] = useState<ChatMap>(storedChats);
  const [currentChat, setCurrentChatState] = useState<Chat | null>(() =>
    readJson<Chat>("session", CURRENT_KEY),
  );
  const [typingByChatId, setTyping] = useState<TypingByChat>({});
  const typing = useMemo(() => createTypingList(setTyping), []);
  useEffect(() => () => typing.dispose(), [typing]);

  // Read again every minute: who is online comes with the list (no live event carries it).
  const list = useQuery({
    queryKey: chatKeys.list(enterpriseId ?? ""),
    queryFn: fetchChats,
    enabled: enterpriseId !== null && userId !== null,
    refetchInterval: PRESENCE_REFRESH_MS,
  });
  useEffect(() => {
    if (list.data) setChats(populateFromList(list.data));
  }, [list.data]);

  useEffect(() => {
    writeJson("session", CHATS_KEY, [...chats.values()]);
  }, [chats]);

  const currentRef = useRef(currentChat);
  currentRef.current = currentChat;
  const chatsRef = useRef(chats);
  chatsRef.current = chats;

  const setCurrentChat = useCallback((chat: Chat | null) => {
    setCurrentChatState(chat);
    if (chat) writeJson("session", CURRENT_KEY, chat);
    else removeKey("session", CURRENT_KEY);
  }, []);

  const updateChat = useCallback(
    (chatId: number, fields: Partial<Chat>) => {
      setChats((was) =>
        was.has(String(chatId)) ? withChat(was, chatId, (chat) => ({ ...chat!, ...fields })) : was,
      );
      if (currentRef.current?.id === chatId) setCurrentChat({ ...currentRef.current, ...fields });
    },
    [setCurrentChat],
  );

  // The operations keep their identity across renders, so pages may depend on them in effects.
  const updateChats = useCallback<ChatContextValue["updateChats"]>(
    (entries) => setChats((was) => mergeUnread(was, entries)),
    [],
  );
  const clearChatUnread = useCallback(
    (chatId: number) => setChats((was) => mergeUnread(was, [{ id: chatId, unread_messages: 0 }])),
    [],
  );
  const setChatFavorite = useCallback(
    (chatId: number, favorite: boolean) => updateChat(chatId, { is_favorite: favorite }),
    [updateChat],
  );
  const clearTyping = useCallback((chatId: number) => typing.clearChat(chatId), [typing]);
  const receiveTyping = useCallback<ChatContextValue["receiveTyping"]>(
    (event) => {
      if (isOwnChange(event.userId, userId)) return;
      typing.receive(event);
    },
    [typing, userId],
  );

  const value = useMemo<ChatContextValue>(
    () => ({
      chats,
      currentChat,
      typingByChatId,
      isLoading: list.isLoading,
      populateFromList: setChats,
      updateChat,
      updateChats,
      clearChatUnread,
      setChatFavorite,
      totalUnreadMessages: totalUnreadMessages(chats),
      setCurrentChat,
      clearTyping,
      receiveTyping,
    }),
    [
      chats,
      currentChat,
      typingByChatId,
      list.isLoading,
      updateChat,
      updateChats,
      clearChatUnread,
      setChatFavorite,
      setCurrentChat,
      clearTyping,
      receiveTyping,
    ],
  );

  const addChat = (raw: unknown): Chat | null => {
    const chat = raw as Chat | null;
    if (!chat || numeric(chat.id) === null) return null;
    setChats((was) =>
      was.has(String(chat.id))
        ? was
        : withChat(was, chat.id, () => ({ ...chat, is_favorite: false })),
    );
    return chat;
  };

  useEnterpriseUserWS(
    enterpriseId,
    userId,
    withDottedNames({
      "chat.created": (event) => {
        addChat(event.data);
      },
      "chat.membership.added": (event) => {
        const chat = addChat(event.data);
        if (chat) notify.info(`Você foi adicionado a ${chat.name}`);
      },
      "chat.membership.removed": (event) => {
        const chatId = numeric(dataOf(event).chat_id);
        if (chatId === null) return;
        const known = chatsRef.current.get(String(chatId));
        const name =
          known?.name ?? (typeof dataOf(event).name === "string" ? dataOf(event).name : null);
        setChats((was) => (was.has(String(chatId)) ? withChat(was, chatId, () => null) : was));
        typing.clearChat(chatId);
        if (currentRef.current?.id === chatId) {
          setCurrentChat(null);
          if (enterprise) navigate(`/c/${enterprise.uuid}/chat`, { replace: true });
        }
        notify.info(
          known && name ? `Você foi removido de ${String(name)}` : "Você foi removido deste canal",
        );
      },
      "chat.user.typing": (event) => {
        const data = dataOf(event);
        const chatId = numeric(data.chat_id);
        const typist = numeric(data.user_id);
        if (chatId === null || typist === null || isOwnChange(typist, userId)) return;
        typing.receive({
          chatId,
          userId: typist,
          userName: typeof data.user_name === "string" ? data.user_name : "",
          isTyping: data.is_typing === true,
        });
      },
    }),
  );

  // The notification centre counts this event too; the registry takes the conversation's own
  // unread count and last message from it, so the badge follows every new message.
  useEnterpriseUserWS(
    enterpriseId,
    userId,
    {
      "chat.message.received": (event) => {
        const data = dataOf(event);
        const chatId = numeric(data.chat_id);
        if (chatId === null) return;
        setChats((was) =>
          mergeUnread(was, [
            {
              id: chatId,
              unread_messages: numeric(data.unread_messages) ?? undefined,
              last_message: (data.last_message as Message | undefined) ?? undefined,
            },
          ]),
        );
      },
    },
    { exact: true },
  );

  return <ChatContext.Provider value={value}>{children}</ChatContext.Provider>;
}

export function useChatContext(): ChatContextValue {
  const value = useContext(ChatContext);
  if (!value) throw new Error("useChatContext must be used inside ChatProvider");
  return value;
}
