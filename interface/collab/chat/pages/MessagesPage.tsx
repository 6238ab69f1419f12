// chat/{chat_id}/messages: the conversation's messages and the composer.
import { useCallback, useEffect, useMemo, useRef, useState } from "react";
import { useTranslation } from "react-i18next";
import { useParams } from "react-router";
import { MarkupText } from "../../../core/i18n/MarkupText";
import { useAuth } from "../../../core/session/AuthProvider";
import { notify } from "../../../core/shell/toast";
import { markRead, postTyping } from "../api/requests";
import type { Message } from "../api/types";
import { Composer } from "../components/Composer";
import { PersonAvatar } from "../components/ChatAvatar";
import { ChatForwardDialog } from "../components/ForwardDialog";
import { MemberCard } from "../components/MemberCard";
import { MessageList } from "../components/MessageList";
import type { MessageActions } from "../components/MessageItem";
import { Modal } from "../components/Modal";
import { useChatContext } from "../hooks/ChatProvider";
import { participantsOf, useChat } from "../hooks/useChat";
import { useChatChannel } from "../hooks/useChatChannel";
import { useEnterpriseUsers } from "../hooks/useEnterpriseUsers";
import { useMessageActions } from "../hooks/useMessageActions";
import { useMessagePages } from "../hooks/useMessages";
import { stepEditable } from "../logic/editing";
import { flatMessages } from "../logic/messagePages";
import { BROADCAST_CANDIDATE, type MentionCandidate } from "../logic/mentions";
import { createReadMarker } from "../logic/readMarks";
import { typingText } from "../logic/typingList";

const EMPTY_KEYS = {
  channel: "chat_page.messages.empty.channel_description",
  environment: "chat_page.messages.empty.environment_description",
  direct: "chat_page.messages.empty.direct_description",
} as const;

export function highlightMessage(id: number | string): boolean {
  const element = document.getElementById(`message-${id}`);
  if (!element) return false;
  element.scrollIntoView({ block: "center" });
  element.classList.add("highlighted");
  setTimeout(() => element.classList.remove("highlighted"), 2000);
  return true;
}

export default function MessagesPage() {
  const { t } = useTranslation();
  const { chat_id: rawId } = useParams();
  const chatId = rawId && /^\d+$/.test(rawId) ? Number(rawId) : null;
  const { user } = useAuth();
  const { updateChats, typingByChatId, clearTyping } = useChatContext();
  const chat = useChat(chatId).data ?? null;
  const pages = useMessagePages(chatId);
  const messages = useMemo(() => flatMessages(pages.data), [pages.data]);
  const users = useEnterpriseUsers();
  const [scrollSignal, setScrollSignal] = useState(0);
  const [replyTo, setReplyTo] = useState<Message | null>(null);
  const [editingId, setEditingId] = useState<number | string | null>(null);
  const [forwarding, setForwarding] = useState<Message | null>(null);
  const [confirming, setConfirming] = useState<Message | null>(null);
  const [member, setMember] = useState<{
    name: string;
    email?: string | null;
    photo?: string | null;
  } | null>(null);
  const [dropped, setDropped] = useState<File[] | null>(null);
  const [dragging, setDragging] = useState(false);
  const userId = user?.id ?? 0;
  const toEnd = useCallback(() => setScrollSignal((n) => n + 1), []);
  const fetchOlder = pages.fetchNextPage;
  const loadOlder = useCallback(() => void fetchOlder(), [fetchOlder]);
  const isDirect = chat?.kind === "direct";
  const actions = useMessageActions(chatId ?? 0, isDirect, user ?? { id: 0 }, toEnd);

  // Unread count of the first page, read once per conversation.
  const firstUnread = pages.data?.pages[0]?.unreaded_messages;
  const initialUnread = useRef<{ chatId: number | null; value: number | null }>({
    chatId: null,
    value: null,
  });
  if (initialUnread.current.chatId !== chatId && firstUnread !== undefined && !pages.isFetching) {
    initialUnread.current = { chatId, value: firstUnread };
  }

  // Leaving or switching conversations: typing stops, the typing list and read memory reset.
  const marker = useMemo(
    () =>
      createReadMarker((messageId) => {
        if (chatId === null) return;
        markRead(chatId, messageId)
          .then((reply) => updateChats(reply.chats ?? []))
          .catch(() => undefined);
      }),
    [chatId, updateChats],
  );
  useEffect(() => () => marker.reset(), [marker]);
  useEffect(() => {
    setReplyTo(null);
    setEditingId(null);
    return () => {
      if (chatId !== null) clearTyping(chatId);
    };
  }, [chatId, clearTyping]);

  useChatChannel(chat, userId, toEnd);

  const participants = useMemo(() => participantsOf(chat), [chat]);
  // Keyed by the names themselves: a new list with the same names (a refetched conversation, a
  // registry update) must not redraw every message.
  const namesKey = [
    ...participants.map((p) => p.user.name),
    ...(isDirect ? users.map((u) => u.name) : []),
  ].join("\u0000");
  const knownNames = useMemo(() => (namesKey ? namesKey.split("\u0000") : []), [namesKey]);
  const candidates: MentionCandidate[] = useMemo(
    () =>
      isDirect
        ? users.filter((u) => u.id !== userId).map((u) => ({ id: String(u.id), name: u.name }))
        : [
            BROADCAST_CANDIDATE,
            ...participants
              .filter((p) => p.user.id !== userId)
              .map((p) => ({ id: String(p.user.id), name: p.user.name })),
          ],
    [isDirect, users, participants, userId],
  );

  // The list's items are drawn again only when their own props change, so the actions keep
  // their identity and read the page's current state when they run.
  const latest = useRef({ messages, editingId, participants, users, actions });
  latest.current = { messages, editingId, participants, users, actions };
  const messageActions = useMemo<MessageActions>(
    () => ({
      react: (message, emoji) => void latest.current.actions.toggle(message, emoji),
      reply: (message) => setReplyTo(message),
      forward: (message) => setForwarding(message),
      remove: (message) => setConfirming(message),
      saveEdit: (message, text) => {
        setEditingId(null);
        void latest.current.actions.saveEdit(message, text);
      },
      startEdit: (message) => setEditingId(message?.id ?? null),
      step: (direction) => {
        const { messages: list, editingId: current } = latest.current;
        setEditingId(stepEditable(list, userId, current, direction)?.id ?? null);
      },
      jumpTo: (id) => {
        if (!highlightMessage(id)) notify.info("Mensagem original não está visível");
      },
      openMember: (name) => {
        const { participants: people, users: everyone } = latest.current;
        const participant = people.find((p) => p.user.name === name)?.user;
        const known = participant ?? everyone.find((u) => u.name === name);
        if (known) setMember({ name: known.name, email: known.email, photo: known.photo });
      },
    }),
    [userId],
  );

  if (chatId === null) return null;
  const typing = typingText(typingByChatId[String(chatId)] ?? []);
  const myRole = participants.find((p) => p.user.id === userId)?.role ?? "member";
  const blocked = Boolean(chat?.settings?.only_admins_can_post) && myRole === "member";
  const empty = chat && (
    <div className="chat-empty">
      <div className="chat-empty-avatars">
        {participants.slice(0, 5).map((p) => (
          <PersonAvatar
            key={p.user.id}
            name={p.user.name}
            photo={p.user.photo}
            color={p.color}
            size={40}
          />
        ))}
      </div>
      <p>
        <MarkupText i18nKey={EMPTY_KEYS[chat.kind]} values={{ name: chat.name }} />
      </p>
    </div>
  );

  return (
    <div
      className={`chat-messages-page${dragging ? " dragging" : ""}`}
      onDragOver={(event) => {
        if (event.dataTransfer.types.includes("Files")) {
          event.preventDefault();
          setDragging(true);
        }
      }}
      onDragLeave={(event) => {
        if (event.currentTarget === event.target) setDragging(false);
      }}
      onDrop={(event) => {
        event.preventDefault();
        setDragging(false);
        setDropped([...event.dataTransfer.files]);
      }}
    >
      {dragging && (
        <div className="chat-drop-overlay">
          {t("release_to_attach", "Solte para anexar no chat")}
        </div>
      )}
      <MessageList
        chatId={chatId}
        messages={messages}
        initialUnread={initialUnread.current.chatId === chatId ? initialUnread.current.value : null}
        hasOlder={Boolean(pages.hasNextPage)}
        loadingOlder={pages.isFetchingNextPage}
        loadOlder={loadOlder}
        onGroupSeen={marker.seen}
        userId={userId}
        userName={user?.name ?? ""}
        knownNames={knownNames}
        editingId={editingId}
        actions={messageActions}
        scrollToEndSignal={scrollSignal}
        empty={pages.isSuccess && messages.length === 0 ? empty : null}
      />
      {blocked ? (
        <p className="chat-blocked muted">Apenas admins podem enviar mensagens neste canal</p>
      ) : (
        chat && (
          <Composer
            key={chatId}
            chatId={chatId}
            chatName={chat.name}
            candidates={candidates}
            replyTo={replyTo}
            onCancelReply={() => setReplyTo(null)}
            onSend={(outgoing) => {
              setReplyTo(null);
              void actions.send(outgoing);
            }}
            sending={actions.sending}
            progress={actions.progress}
            onTyping={(isTyping) => void postTyping(chatId, isTyping).catch(() => undefined)}
            onEditLast={() => setEditingId(stepEditable(messages, userId, null, "up")?.id ?? null)}
            droppedFiles={dropped}
          />
        )
      )}
      <p className="chat-typing muted" aria-live="polite">
        {typing ?? " "}
      </p>
      {forwarding && <ChatForwardDialog message={forwarding} onClose={() => setForwarding(null)} />}
      {member && <MemberCard member={member} onClose={() => setMember(null)} />}
      {confirming && (
        <Modal title="Excluir mensagem?" onClose={() => setConfirming(null)}>
          <p>
            Esta ação não pode ser desfeita. A mensagem será apagada para todos os participantes.
          </p>
          <footer className="chat-dialog-footer">
            <button type="button" className="button" onClick={() => setConfirming(null)}>
              Cancelar
            </button>
            <button
              type="button"
              className="button danger"
              onClick={() => {
                void actions.remove(confirming);
                setConfirming(null);
              }}
            >
              Excluir
            </button>
          </footer>
        </Modal>
      )}
    </div>
  );
}
