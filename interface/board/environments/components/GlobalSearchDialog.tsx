// The global search: the organisation's environments and cards, searched as the user types.
import "./environments.css";
import { keepPreviousData, useInfiniteQuery, useQuery } from "@tanstack/react-query";
import { useState } from "react";
import { useTranslation } from "react-i18next";
import { useNavigate } from "react-router";
import { useEnvironmentContext } from "../../../core/environment/EnvironmentProvider";
import { useDebounced } from "../../../core/shell/useDebounced";
import { useCardSearch } from "../../../core/work/cards/useCardSearch";
import { chipColour } from "../../../core/work/colours";
import { isEmojiPhoto } from "../../../core/work/environment";
import type { Environment } from "../../../core/work/types";
import { containsFolded } from "../../../core/work/values";
import { fetchEnterpriseEnvironments, searchCards } from "../api/requests";
import { cardSearchKeys, environmentListKeys } from "../api/keys";
import type { SearchCard } from "../api/types";
import { flattenFolders } from "../hooks/folderTree";
import { useEnterpriseEnvironments, useFolderTree } from "../hooks/queries";
import {
  cardDestination,
  cardPath,
  highlight,
  uniqueCards,
  type Names,
} from "../hooks/searchModel";
import { useWorkScope } from "../hooks/useWorkScope";

const DEBOUNCE_MS = 400;
const SUGGESTED = 3;
const RESULT_ENVIRONMENTS = 20;

function Marked({ text, query }: { text: string; query: string }) {
  const parts = highlight(text, query);
  return (
    <span>
      {parts.before}
      {parts.match && <u>{parts.match}</u>}
      {parts.after}
    </span>
  );
}

export function GlobalSearchDialog({ onClose }: { onClose: () => void }) {
  const { t } = useTranslation();
  const navigate = useNavigate();
  const closeDialog = onClose;
  const { handleEnvironmentChange, environment: current } = useEnvironmentContext();
  const { enterpriseId, enterpriseUuid } = useWorkScope();
  const [text, setText] = useState("");
  const debounced = useDebounced(text.trim(), DEBOUNCE_MS);
  const typed = text.trim();

  const environments = useEnterpriseEnvironments();
  const { tree } = useFolderTree();
  const environmentSearch = useQuery({
    queryKey: environmentListKeys.search(enterpriseId ?? "", debounced),
    queryFn: () => fetchEnterpriseEnvironments(enterpriseId as number, debounced),
    enabled: enterpriseId !== null && debounced.length >= 2,
  });
  const suggestedCards = useInfiniteQuery({
    queryKey: cardSearchKeys.allCards(enterpriseId ?? "", ""),
    queryFn: ({ pageParam }) => searchCards(enterpriseId as number, "", pageParam),
    initialPageParam: 1,
    getNextPageParam: (last) => last.nextPage ?? undefined,
    enabled: enterpriseId !== null,
    staleTime: 5 * 60_000,
    placeholderData: keepPreviousData,
  });
  const foundCards = useCardSearch(enterpriseId, debounced, debounced !== "");

  const loadedCards = [
    ...(suggestedCards.data?.pages ?? []),
    ...(foundCards.data?.pages ?? []),
  ].flatMap((page) => page.cards);
  const names: Names = {
    folders: flattenFolders(tree).map((row) => row.folder),
    environments: environments.data ?? [],
    cards: loadedCards,
  };
  const folderName = (environment: Environment) => {
    if (environment.folder_id == null) return null;
    return (
      names.folders.find((folder) => folder.id === environment.folder_id)?.name ??
      `#${environment.folder_id}`
    );
  };

  const suggestions = (environments.data ?? [])
    .filter((environment) => containsFolded(environment.name, typed))
    .slice(0, SUGGESTED);
  const suggestionCards = (suggestedCards.data?.pages[0]?.cards ?? [])
    .slice(0, SUGGESTED)
    .filter((card) => containsFolded(card.title ?? "", typed));
  const resultEnvironments = (environmentSearch.data ?? []).slice(0, RESULT_ENVIRONMENTS);
  const resultCards = uniqueCards((foundCards.data?.pages ?? []).flatMap((page) => page.cards));

  const chooseEnvironment = (environment: Environment) => {
    closeDialog();
    void handleEnvironmentChange(environment);
    navigate(`/c/${enterpriseUuid}/e/${environment.uuid}/k`);
  };
  const chooseCard = (card: SearchCard) => {
    closeDialog();
    const destination = cardDestination(card, names, enterpriseUuid);
    if (destination.kind === "unresolved") {
      console.warn("[goToTask] Could not resolve environment.");
      return;
    }
    if (destination.kind === "environment" && destination.environment.uuid !== current?.uuid) {
      void handleEnvironmentChange(destination.environment);
    }
    navigate(destination.path, { replace: true });
  };

  const environmentRow = (environment: Environment, key: string) => (
    <button
      key={key}
      type="button"
      className="search-row"
      data-testid="search-environment"
      onClick={() => chooseEnvironment(environment)}
    >
      {isEmojiPhoto(environment.photo) ? (
        <span aria-hidden>{environment.photo}</span>
      ) : (
        <span className="dot" style={{ background: chipColour(environment.color) }} aria-hidden />
      )}
      <Marked text={environment.name || t("environment_word")} query={typed} />
      {folderName(environment) && <span className="path">— {folderName(environment)}</span>}
    </button>
  );
  const cardRow = (card: SearchCard, key: string) => (
    <button
      key={key}
      type="button"
      className="search-row"
      data-testid="search-card"
      onClick={() => chooseCard(card)}
    >
      <span aria-hidden>☑</span>
      <Marked text={card.title || t("untitled_text")} query={typed} />
      <span className="path">
        —{" "}
        {cardPath(card, names, {
          myTasks: t("my_tasks_text"),
          environment: t("environment_word"),
          column: t("column_text"),
        })}
      </span>
    </button>
  );

  const searching = typed !== "";
  const nothingFound =
    searching &&
    debounced === typed &&
    !environmentSearch.isFetching &&
    !foundCards.isFetching &&
    resultEnvironments.length === 0 &&
    resultCards.length === 0;

  return (
    <div className="search-dialog" data-testid="global-search">
      <div className="search-input-row">
        <span aria-hidden>🔍</span>
        <input
          autoFocus
          value={text}
          placeholder={t("search_environments_and_tasks")}
          aria-label={t("search_environments_and_tasks")}
          onChange={(event) => setText(event.target.value)}
          onKeyDown={(event) => {
            if (event.key === "Escape") closeDialog();
          }}
        />
        {text && (
          <button
            type="button"
            className="menu-button"
            aria-label={t("clear_search")}
            onClick={() => setText("")}
          >
            ✕
          </button>
        )}
        <button
          type="button"
          className="menu-button"
          aria-label={t("close_text")}
          onClick={() => closeDialog()}
        >
          Esc
        </button>
      </div>
      <div className="search-results">
        <h3>{t("search_suggestions")}</h3>
        {environments.isLoading && <p className="search-status">{t("loading_environments")}</p>}
        {suggestions.map((environment) => environmentRow(environment, `s-e-${environment.id}`))}
        {suggestedCards.isLoading && <p className="search-status">{t("loading_tasks")}</p>}
        {suggestionCards.map((card) => cardRow(card, `s-c-${card.id}`))}
        {searching && (
          <>
            <h3>{t("search_results")}</h3>
            {environmentSearch.isFetching && (
              <p className="search-status">{t("searching_environments")}</p>
            )}
            {resultEnvironments.map((environment) =>
              environmentRow(environment, `r-e-${environment.id}`),
            )}
            {foundCards.isFetching && <p className="search-status">{t("searching_tasks")}</p>}
            {resultCards.map((card) => cardRow(card, `r-c-${card.uuid ?? card.id}`))}
            {foundCards.hasNextPage && !foundCards.isFetching && (
              <button
                type="button"
                className="link-button"
                onClick={() => void foundCards.fetchNextPage()}
              >
                {t("load_more")}
              </button>
            )}
            {nothingFound && <p className="search-status">{t("no_results_found")}</p>}
          </>
        )}
      </div>
    </div>
  );
}

/**
 * The sidebar header's search button. The dialog is drawn here rather than by the window's
 * dialog holder, which sits outside the router and the organisation it needs.
 */
export function SidebarSearchButton({ expanded }: { expanded: boolean }) {
  const { t } = useTranslation();
  const [open, setOpen] = useState(false);
  return (
    <>
      <button
        type="button"
        className={expanded ? "sidebar-search-button" : "icon-button"}
        aria-label={t("search_text")}
        title={t("search_text")}
        data-testid="open-global-search"
        onClick={() => setOpen(true)}
      >
        <span aria-hidden>🔍</span>
        {expanded && <span>{t("search_text")}</span>}
      </button>
      {open && (
        <div
          className="dialog-backdrop"
          role="presentation"
          onMouseDown={(event) => {
            if (event.target === event.currentTarget) setOpen(false);
          }}
        >
          <div className="dialog" role="dialog" aria-modal="true" aria-label={t("search_text")}>
            <GlobalSearchDialog onClose={() => setOpen(false)} />
          </div>
        </div>
      )}
    </>
  );
}
