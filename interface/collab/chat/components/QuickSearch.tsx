// The header's quick search: Cmd/Ctrl+F toggles it; scoped to the open conversation (a chip)
// until removed; "@" filters the conversations; otherwise the service's search from 2 letters.
import { useQuery } from "@tanstack/react-query";
import { useEffect, useRef, useState } from "react";
import { useNavigate, useParams } from "react-router";
import { chatKeys } from "../api/keys";
import { searchMessages } from "../api/requests";
import type { Chat, SearchMessage } from "../api/types";
import { useChatContext } from "../hooks/ChatProvider";
import { useSettledText } from "../hooks/useSettledText";
import { isGroup, resultText } from "../logic/search";
import { quickSearchTime } from "../logic/times";
import { highlightMessage } from "../pages/MessagesPage";
import { ChatAvatar, PersonAvatar } from "./ChatAvatar";
import { notify } from "../../../core/shell/toast";

const KIND_NAMES = { direct: "Usuário", channel: "Canal", environment: "Ambiente" } as const;

export function QuickSearch({ chat }: { chat: Chat | null }) {
  const [open, setOpen] = useState(false);
  const [text, setText] = useState("");
  const [scoped, setScoped] = useState(true);
  const input = useRef<HTMLInputElement>(null);
  const navigate = useNavigate();
  const { enterprise_id: enterpriseUuid } = useParams();
  const { chats } = useChatContext();
  const settled = useSettledText(text.trim(), 400);
  const scope = scoped && chat ? chat : null;

  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if ((event.metaKey || event.ctrlKey) && event.key.toLowerCase() === "f") {
        event.preventDefault();
        setOpen((was) => !was);
        setScoped(true);
      }
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, []);
  useEffect(() => {
    if (open) input.current?.focus();
  }, [open]);

  const searching = !settled.startsWith("@") && settled.length >= 2;
  const results = useQuery({
    queryKey: chatKeys.search(settled, scope?.id ?? null, 1),
    queryFn: () => searchMessages({ search: settled, chatId: scope?.id ?? null, page: 1 }),
    enabled: open && searching,
  });
  const conversations = settled.startsWith("@")
    ? [...chats.values()].filter((c) =>
        c.name.toLowerCase().includes(settled.slice(1).toLowerCase()),
      )
    : [];

  const base = `/c/${enterpriseUuid}/chat`;
  const openResults = (chatId: number, global: boolean) => {
    const params = new URLSearchParams({ q: text.trim() });
    if (global) params.set("global", "true");
    navigate(`${base}/${chatId}/search?${params.toString()}`);
    setOpen(false);
  };

  if (!open) {
    return (
      <button
        type="button"
        className="icon-button"
        aria-label="Buscar"
        onClick={() => setOpen(true)}
      >
        🔍
      </button>
    );
  }
  const items = results.data?.data ?? [];
  return (
    <div className="quick-search">
      <div className="quick-search-box">
        {scope && (
          <span className="search-chip">
            <ChatAvatar chat={scope} size={16} />
            {scope.name}
            <button type="button" aria-label="×" onClick={() => setScoped(false)}>
              ×
            </button>
          </span>
        )}
        <input
          ref={input}
          value={text}
          placeholder={scope ? "Buscar na conversa..." : "Buscar mensagens e conversas..."}
          onChange={(event) => setText(event.target.value)}
          onBlur={() => {
            if (!text) setTimeout(() => setOpen(false), 150);
          }}
          onKeyDown={(event) => {
            if (event.key === "Backspace" && text === "" && scope) setScoped(false);
            if (event.key === "Escape") setOpen(false);
            if (event.key === "Enter" && text.trim()) {
              const target = scope ?? chat;
              if (target) openResults(target.id, !scope);
            }
          }}
        />
      </div>
      {settled && (
        <div className="quick-search-results">
          {settled.startsWith("@") ? (
            conversations.length === 0 ? (
              <p className="muted">Nenhuma conversa encontrada</p>
            ) : (
              conversations.map((c) => (
                <button
                  key={c.id}
                  type="button"
                  className="search-row"
                  onMouseDown={() => navigate(`${base}/${c.id}/messages`)}
                >
                  <ChatAvatar chat={c} size={20} />
                  <span className="grow">{c.name}</span>
                  <span className="muted">{KIND_NAMES[c.kind]}</span>
                </button>
              ))
            )
          ) : !searching ? null : results.isLoading ? (
            <p className="muted">Buscando...</p>
          ) : items.length === 0 ? (
            <p className="muted">Nenhum resultado encontrado.</p>
          ) : (
            items.map((item) =>
              isGroup(item) ? (
                <button
                  key={`g${item.chat_id}`}
                  type="button"
                  className="search-row"
                  onMouseDown={() => openResults(item.chat_id, false)}
                >
                  <span className="grow">{item.chat_name}</span>
                  <span className="muted">{item.messages_count ?? 0} mensagens encontradas</span>
                </button>
              ) : (
                <button
                  key={`m${item.id}`}
                  type="button"
                  className="search-row message"
                  onMouseDown={() => {
                    const message = item as SearchMessage;
                    if (!highlightMessage(message.id)) {
                      notify.info(
                        "Role as mensagens para cima para carregar o histórico e clique na pesquisa novamente.",
                      );
                    }
                  }}
                >
                  <PersonAvatar
                    name={item.sender?.name ?? "?"}
                    photo={item.sender?.photo}
                    size={22}
                  />
                  <span className="grow">
                    <strong>{item.sender?.name}</strong>{" "}
                    <span className="muted">
                      {item.created_at ? quickSearchTime(item.created_at) : ""}
                    </span>
                    <span className="two-lines">{resultText(item)}</span>
                  </span>
                </button>
              ),
            )
          )}
        </div>
      )}
    </div>
  );
}
