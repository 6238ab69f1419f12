// chat/{chat_id}: the conversation header (avatar, participants, star, menu, quick search and
// the messages/files tabs) above the tab's page.
import { useState } from "react";
import { useTranslation } from "react-i18next";
import { NavLink, Outlet, useLocation, useParams } from "react-router";
import { useEnterpriseRole } from "../../../core/organisation/useEnterpriseRole";
import { useAuth } from "../../../core/session/AuthProvider";
import { ChatAvatar, PersonAvatar } from "../components/ChatAvatar";
import { ChannelSettingsDialog } from "../components/ChannelSettingsDialog";
import { useOpenDirect } from "../components/MemberCard";
import { QuickSearch } from "../components/QuickSearch";
import { useChatContext } from "../hooks/ChatProvider";
import { participantsOf, useChat, useFavoriteToggle } from "../hooks/useChat";
import { directWith } from "../logic/registry";
import "../components/chat.css";

const ROLE_NAMES = { owner: "Dono", admin: "Administrador", member: "Membro" } as const;

function Participants({ chatId }: { chatId: number }) {
  const chat = useChat(chatId).data;
  const { user } = useAuth();
  const { chats } = useChatContext();
  const openDirect = useOpenDirect();
  const [open, setOpen] = useState(false);
  const people = participantsOf(chat);
  if (!chat || chat.kind === "direct") return null;
  return (
    <div className="chat-participants">
      <button
        type="button"
        className="chat-participant-stack"
        onClick={() => setOpen((was) => !was)}
      >
        {people.slice(0, 3).map((p) => (
          <PersonAvatar
            key={p.user.id}
            name={p.user.name}
            photo={p.user.photo}
            color={p.color}
            size={24}
          />
        ))}
        {people.length > 3 && <span className="chat-more">+{people.length - 3}</span>}
      </button>
      {open && (
        <ul className="chat-popover" role="list">
          {people.map((p) => {
            const me = p.user.id === user?.id;
            const online =
              me ||
              p.status === "online" ||
              p.user.status === "online" ||
              directWith(chats, p.user.name)?.status === "online";
            return (
              <li key={p.user.id}>
                <PersonAvatar name={p.user.name} photo={p.user.photo} color={p.color} size={24} />
                <span className={`presence${online ? " online" : ""}`} />
                <span className="grow">
                  {p.user.name}
                  {me && " (você)"}
                </span>
                <span className="muted">{ROLE_NAMES[p.role ?? "member"] ?? "Membro"}</span>
                {!me && (
                  <button
                    type="button"
                    className="icon-button"
                    title="Mensagem"
                    onClick={() => openDirect(p.user.name)}
                  >
                    ✉
                  </button>
                )}
              </li>
            );
          })}
        </ul>
      )}
    </div>
  );
}

function HeaderMenu({ chatId }: { chatId: number }) {
  const { t } = useTranslation();
  const chat = useChat(chatId).data;
  const { user } = useAuth();
  const role = useEnterpriseRole();
  const [open, setOpen] = useState(false);
  const [copied, setCopied] = useState(false);
  const [settings, setSettings] = useState(false);
  if (!chat || chat.kind === "direct") return null;
  const myRole = participantsOf(chat).find((p) => p.user.id === user?.id)?.role;
  const mayConfigure =
    chat.kind === "channel" &&
    (myRole === "owner" || myRole === "admin" || role.isOwner || role.isAdmin);
  return (
    <div className="chat-menu">
      <button
        type="button"
        className="icon-button"
        aria-label={t("chat_page.messages.actions.more")}
        onClick={() => setOpen((was) => !was)}
      >
        ⋯
      </button>
      {open && (
        <div className="chat-popover menu" role="menu">
          <button
            type="button"
            role="menuitem"
            onClick={() => {
              void navigator.clipboard?.writeText(window.location.href);
              setCopied(true);
              setTimeout(() => setCopied(false), 2000);
            }}
          >
            {copied ? t("chat_page.header.link_copied") : t("chat_page.header.copy_link")}
          </button>
          {mayConfigure && (
            <button
              type="button"
              role="menuitem"
              onClick={() => {
                setOpen(false);
                setSettings(true);
              }}
            >
              Configurações
            </button>
          )}
        </div>
      )}
      {settings && <ChannelSettingsDialog chatId={chat.id} onClose={() => setSettings(false)} />}
    </div>
  );
}

export default function ChatPage() {
  const { t } = useTranslation();
  const { chat_id: rawId } = useParams();
  const { pathname } = useLocation();
  const chatId = rawId && /^\d+$/.test(rawId) ? Number(rawId) : null;
  const query = useChat(chatId);
  const toggleFavorite = useFavoriteToggle();
  const chat = query.data;
  if (chatId === null || query.isError) {
    return (
      <div className="chat-page chat-index">
        <p className="muted">{t("error_opening_chat", "Não foi possível abrir a conversa")}</p>
      </div>
    );
  }
  const onSearch = pathname.endsWith("/search");
  return (
    <div className="chat-page">
      <header className="chat-header">
        {chat && <ChatAvatar chat={chat} size={32} />}
        <h1 className="chat-title">
          {chat?.name ?? ""}
        </h1>
        {chat && (
          <button
            type="button"
            className={`icon-button chat-star${chat.is_favorite ? " on" : ""}`}
            aria-pressed={Boolean(chat.is_favorite)}
            aria-label="Favorito"
            onClick={() => void toggleFavorite(chat)}
          >
            {chat.is_favorite ? "★" : "☆"}
          </button>
        )}
        <span className="grow" />
        <Participants chatId={chatId} />
        <QuickSearch chat={chat ?? null} />
        <HeaderMenu chatId={chatId} />
      </header>
      {!onSearch && (
        <nav className="chat-tabs" aria-label={chat?.name}>
          <NavLink to="messages" className="chat-tab">
            {t("chat_page.tabs.messages")}
          </NavLink>
          <NavLink to="files" className="chat-tab">
            {t("chat_page.tabs.files")}
          </NavLink>
        </nav>
      )}
      <div className="chat-page-body">
        <Outlet />
      </div>
    </div>
  );
}
