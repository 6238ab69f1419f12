// chat/{chat_id}/search: results of a scoped search (the service's pages) or of a global one
// (every matching conversation's first page merged, 20 a page).
import { useQuery } from "@tanstack/react-query";
import { parseAsBoolean, parseAsInteger, parseAsString, useQueryState } from "nuqs";
import { useEffect, useRef, useState } from "react";
import { useTranslation } from "react-i18next";
import { Link, useNavigate, useParams } from "react-router";
import { chatKeys } from "../api/keys";
import { searchMessages } from "../api/requests";
import type { SearchGroup, SearchMessage } from "../api/types";
import { useChatContext } from "../hooks/ChatProvider";
import { useChat } from "../hooks/useChat";
import {
  excerpt,
  highlight,
  isGroup,
  mergeGlobal,
  pageLinks,
  resultText,
  RESULTS_PER_PAGE,
  type LabelledResult,
} from "../logic/search";
import { resultTime } from "../logic/times";
import { highlightMessage } from "./MessagesPage";

export default function SearchPage() {
  const { t } = useTranslation();
  const { chat_id: rawId = "", enterprise_id: enterpriseUuid } = useParams();
  const chatId = Number(rawId);
  const navigate = useNavigate();
  const { chats } = useChatContext();
  const chat = useChat(chatId).data;
  const [q, setQ] = useQueryState("q", parseAsString.withDefault(""));
  const [global, setGlobal] = useQueryState("global", parseAsBoolean.withDefault(false));
  const [page, setPage] = useQueryState("page", parseAsInteger.withDefault(1));
  const [draft, setDraft] = useState(q);
  const field = useRef<HTMLInputElement>(null);
  const list = useRef<HTMLDivElement>(null);
  useEffect(() => setDraft(q), [q]);
  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if ((event.metaKey || event.ctrlKey) && event.key.toLowerCase() === "f") {
        event.preventDefault();
        event.stopImmediatePropagation();
        field.current?.focus();
      }
    };
    window.addEventListener("keydown", onKey, true);
    return () => window.removeEventListener("keydown", onKey, true);
  }, []);

  const scoped = useQuery({
    queryKey: chatKeys.search(q, chatId, page),
    queryFn: () => searchMessages({ search: q, chatId, page }),
    enabled: !global && q.length > 0,
  });
  const merged = useQuery({
    queryKey: chatKeys.search(q, null, 1),
    queryFn: async (): Promise<LabelledResult[]> => {
      const first = await searchMessages({ search: q, chatId: null, page: 1 });
      const groups = first.data.filter(isGroup) as SearchGroup[];
      const pages = await Promise.all(
        groups.map(async (group) => ({
          group,
          messages: (
            await searchMessages({ search: q, chatId: group.chat_id, page: 1 })
          ).data.filter((item) => !isGroup(item)) as SearchMessage[],
        })),
      );
      return mergeGlobal(pages, (id) => chats.get(String(id)) ?? null);
    },
    enabled: global && q.length > 0,
  });

  let results: LabelledResult[];
  let lastPage: number;
  let total: number;
  if (global) {
    const all = merged.isError ? [] : (merged.data ?? []);
    total = all.length;
    lastPage = Math.max(1, Math.ceil(all.length / RESULTS_PER_PAGE));
    results = all.slice((page - 1) * RESULTS_PER_PAGE, page * RESULTS_PER_PAGE);
  } else {
    const data = scoped.isError
      ? []
      : ((scoped.data?.data ?? []).filter((r) => !isGroup(r)) as SearchMessage[]);
    results = data
      .filter((r) => resultText(r).trim() !== "")
      .map((r) => ({ ...r, chatId, chatName: chat?.name ?? "", chatKind: chat?.kind ?? "direct" }));
    total = scoped.data?.total ?? results.length;
    lastPage = scoped.data?.last_page ?? 1;
  }
  const loading = global ? merged.isLoading : scoped.isLoading;

  const goPage = (next: number) => {
    void setPage(next === 1 ? null : next);
    list.current?.scrollTo({ top: 0 });
  };
  const label = (result: LabelledResult) =>
    result.chatKind === "channel"
      ? `# ${result.chatName}`
      : result.chatKind === "environment"
        ? result.chatName
        : t("direct_message_label", "Mensagem direta");

  return (
    <div className="chat-search-page" ref={list}>
      <h2>
        {t("result_in_search")}{" "}
        {global ? (
          t("all_conversations")
        ) : (
          <>
            #{chat?.name}{" "}
            <button type="button" className="link-button" onClick={() => void setGlobal(true)}>
              {t("all_conversations")}
            </button>
          </>
        )}
      </h2>
      <form
        className="row"
        onSubmit={(event) => {
          event.preventDefault();
          void setQ(draft.trim() || null);
          void setPage(null);
        }}
      >
        <input
          ref={field}
          className="chat-field grow"
          value={draft}
          placeholder={global ? "Buscar em todas as conversas..." : "Buscar mensagens..."}
          onChange={(event) => setDraft(event.target.value)}
        />
        <button type="submit" className="button primary">
          {t("search_button")}
        </button>
        {!global && (
          <Link className="button" to={`/c/${enterpriseUuid}/chat/${chatId}/messages`}>
            {t("go_chat")}
          </Link>
        )}
      </form>
      <p className="muted">
        {loading ? (
          <>
            <span className="spinner" /> {t("searching_messages_related")}
          </>
        ) : results.length === 0 ? (
          `${t("no_messages_found")} "${q}"`
        ) : (
          `${total} ${t("results_text")}`
        )}
      </p>
      <ul className="search-results">
        {results.map((result) => (
          <li key={`${result.chatId}-${result.id}`}>
            <button
              type="button"
              className="search-result"
              onClick={() => {
                navigate(`/c/${enterpriseUuid}/chat/${result.chatId}/messages`);
                setTimeout(() => highlightMessage(result.id), 600);
              }}
            >
              <span className="search-result-head">
                <strong>{result.sender?.name || t("unknown_sender", "Desconhecido")}</strong>
                <span className="muted">{label(result)}</span>
                <span className="muted">
                  {result.created_at ? resultTime(result.created_at) : ""}
                </span>
              </span>
              <span className="search-result-text">
                {highlight(excerpt(resultText(result), q), q).map((part, index) =>
                  part.match ? (
                    <mark key={index}>{part.text}</mark>
                  ) : (
                    <span key={index}>{part.text}</span>
                  ),
                )}
              </span>
            </button>
          </li>
        ))}
      </ul>
      {lastPage > 1 && (
        <nav className="pager" aria-label="pages">
          {pageLinks(page, lastPage).map((link, index) =>
            link === "…" ? (
              <span key={`gap${index}`}>…</span>
            ) : (
              <button
                key={link}
                type="button"
                className={`button${link === page ? " primary" : ""}`}
                onClick={() => goPage(link)}
              >
                {link}
              </button>
            ),
          )}
        </nav>
      )}
    </div>
  );
}
