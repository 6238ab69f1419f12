// The conversation list of the sidebar in conversation mode: favourites, directs,
// environments and channels (always shown, with "Criar canal").
import { useTranslation } from "react-i18next";
import { Link, useLocation, useParams } from "react-router";
import { useState } from "react";
import type { Chat } from "../api/types";
import { useChatContext } from "../hooks/ChatProvider";
import { sectionsOf, unreadLabel } from "../logic/registry";
import { ChatAvatar } from "./ChatAvatar";
import { CreateChannelDialog } from "./CreateChannelDialog";
import "./chat.css";

function Row({
  chat,
  enterpriseUuid,
  current,
}: {
  chat: Chat;
  enterpriseUuid: string;
  current: boolean;
}) {
  const { clearChatUnread, typingByChatId } = useChatContext();
  const typing = chat.kind === "direct" && (typingByChatId[String(chat.id)]?.length ?? 0) > 0;
  const unread = chat.unread_messages ?? 0;
  return (
    <Link
      to={`/c/${enterpriseUuid}/chat/${chat.id}/messages`}
      className={`chat-row${current ? " current" : ""}`}
      aria-current={current ? "page" : undefined}
      onClick={() => clearChatUnread(chat.id)}
      data-chat-id={chat.id}
    >
      <ChatAvatar chat={chat} />
      <span className="chat-row-name">
        {typing ? (
          <span className="typing-dots" aria-label={chat.name}>
            <i />
            <i />
            <i />
          </span>
        ) : (
          chat.name
        )}
      </span>
      {unread > 0 && <span className="unread-count">{unreadLabel(unread)}</span>}
    </Link>
  );
}

export function ConversationList() {
  const { t } = useTranslation();
  const { enterprise_id: enterpriseUuid = "" } = useParams();
  // The list sits in the layout, above the conversation's route, so the id comes from the path.
  const chatId = /\/chat\/(\d+)/.exec(useLocation().pathname)?.[1];
  const { chats, isLoading } = useChatContext();
  const [creating, setCreating] = useState(false);
  const sections = sectionsOf(chats);
  const groups: Array<{ key: string; labelKey: string; list: Chat[] }> = [
    {
      key: "favorites",
      labelKey: "chat_page.sidebar.sections.favorites",
      list: sections.favorites,
    },
    { key: "directs", labelKey: "chat_page.sidebar.sections.directs", list: sections.directs },
    {
      key: "environments",
      labelKey: "chat_page.sidebar.sections.environments",
      list: sections.environments,
    },
  ];
  const render = (list: Chat[]) =>
    list.map((chat) => (
      <Row
        key={chat.id}
        chat={chat}
        enterpriseUuid={enterpriseUuid}
        current={String(chat.id) === chatId}
      />
    ));

  return (
    <div className="chat-list" aria-label={t("chat_page.sidebar.title")}>
      {isLoading && chats.size === 0 && (
        <p className="muted chat-list-note">{t("chat_page.sidebar.loading")}</p>
      )}
      {!isLoading && chats.size === 0 && (
        <p className="muted chat-list-note">{t("chat_page.sidebar.empty")}</p>
      )}
      {groups
        .filter((group) => group.list.length > 0)
        .map((group) => (
          <section key={group.key} className="chat-section" aria-label={t(group.labelKey)}>
            <h2>{t(group.labelKey)}</h2>
            {render(group.list)}
          </section>
        ))}
      <section className="chat-section" aria-label={t("chat_page.sidebar.sections.channel")}>
        <h2>
          {t("chat_page.sidebar.sections.channel")}
          <button
            type="button"
            className="icon-button"
            title="Criar canal"
            aria-label="Criar canal"
            onClick={() => setCreating(true)}
          >
            +
          </button>
        </h2>
        {render(sections.channels)}
      </section>
      {creating && <CreateChannelDialog onClose={() => setCreating(false)} />}
    </div>
  );
}
