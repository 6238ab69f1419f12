// A relation: the related card's title as a chip in the letter colour of its first letter, and a
// search over the cards it may point at (300 ms after typing stops), page by page. A click on the
// chip opens the related card over the card that holds the field. A card the reader may not read
// shows as a neutral chip that opens nothing; an editor can still clear or replace it.
import { useInfiniteQuery } from "@tanstack/react-query";
import { useEffect, useState } from "react";
import { useTranslation } from "react-i18next";
import { fieldValueKeys } from "../../query/keys";
import { letterColour } from "../colours";
import { useOpenCardIfAny } from "../openCard/OpenCardProvider";
import { useShownCardTitle } from "../openCard/shownCard";
import { EmptyText, FieldPopover, useShownValue, type EditorProps } from "./FieldEditors";
import { searchRelationCards } from "./fieldRequests";
import { RestrictedRelation } from "./RestrictedRelation";

const SEARCH_DELAY_MS = 300;
const RELATION_STALE_MS = 5 * 60_000;

function RelationSearch({
  environmentId,
  onPick,
}: {
  environmentId: number | null;
  onPick: (card: { id: number; title: string; environmentId: number | null }) => void;
}) {
  const { t } = useTranslation();
  const [typed, setTyped] = useState("");
  const [search, setSearch] = useState("");
  useEffect(() => {
    const timer = window.setTimeout(() => setSearch(typed.trim()), SEARCH_DELAY_MS);
    return () => window.clearTimeout(timer);
  }, [typed]);
  const results = useInfiniteQuery({
    queryKey: fieldValueKeys.relationCards(environmentId, search, 1),
    queryFn: ({ pageParam, signal }) =>
      searchRelationCards(environmentId, search, pageParam, signal),
    initialPageParam: 1,
    getNextPageParam: (last) => (last.page < last.lastPage ? last.page + 1 : undefined),
    staleTime: RELATION_STALE_MS,
  });
  const cards = results.data?.pages.flatMap((page) => page.cards) ?? [];
  return (
    <div className="field-relation-search">
      <input
        type="search"
        autoFocus
        value={typed}
        placeholder={t("search_placeholder_short", "Pesquise...")}
        aria-label={t("search_placeholder_short", "Pesquise...")}
        onChange={(event) => setTyped(event.target.value)}
      />
      {results.isLoading ? (
        <p className="field-menu-empty">{t("loading_text", "Carregando...")}</p>
      ) : cards.length === 0 ? (
        <p className="field-menu-empty">{t("no_relation_found", "Nenhuma relação encontrada.")}</p>
      ) : (
        <ul className="field-menu" role="listbox">
          {cards.map((card) => (
            <li key={card.id}>
              <button
                type="button"
                role="option"
                aria-selected={false}
                onClick={() => onPick(card)}
              >
                <strong>{card.title.trim() || t("untitled_task")}</strong>
                <small>
                  {card.environmentName} · {card.pipelineName}
                </small>
              </button>
            </li>
          ))}
        </ul>
      )}
      {results.hasNextPage && (
        <button
          type="button"
          className="button small wide"
          disabled={results.isFetchingNextPage}
          onClick={() => void results.fetchNextPage()}
        >
          {results.isFetchingNextPage
            ? t("loading_text", "Carregando...")
            : t("load_more", "Carregar mais")}
        </button>
      )}
    </div>
  );
}

export function RelationValueEditor({
  definition,
  value,
  canEdit,
  onSave,
  onOpenRelated,
}: EditorProps & { onOpenRelated?: (cardId: number) => void }) {
  const { t } = useTranslation();
  const openCard = useOpenCardIfAny();
  const fromTitle = useShownCardTitle();
  const [shown, commit] = useShownValue(value, onSave);
  const related = shown.relation;
  const openRelated = (cardId: number) => {
    if (onOpenRelated) onOpenRelated(cardId);
    else openCard?.openRelated(cardId, fromTitle ?? "");
  };
  const title = related ? related.title.trim() || t("untitled_task") : "";
  return (
    <span className="field-relation">
      {related && (
        <span
          className={related.restricted ? "field-chip restricted" : "field-chip"}
          style={
            related.restricted
              ? undefined
              : { background: letterColour(title.charAt(0).toUpperCase()) }
          }
          data-testid={`field-chip-${definition.id}`}
        >
          {related.restricted ? (
            <RestrictedRelation />
          ) : (
            <button
              type="button"
              className="field-chip-open"
              title={title}
              onClick={() => openRelated(related.id)}
              data-testid={`field-relation-open-${definition.id}`}
            >
              {title}
            </button>
          )}
          {canEdit && (
            <button
              type="button"
              aria-label={t("remove_text", "Remover")}
              onClick={() => void commit({ ...shown, relation: null, content: "null" })}
            >
              ×
            </button>
          )}
        </span>
      )}
      <FieldPopover
        label={definition.name}
        disabled={!canEdit}
        trigger={related ? "▾" : <EmptyText />}
        testId={`field-relation-${definition.id}`}
      >
        {(close) => (
          <RelationSearch
            environmentId={definition.relationEnvironmentId}
            onPick={(card) => {
              close();
              void commit({ ...shown, content: "null", relation: card });
            }}
          />
        )}
      </FieldPopover>
    </span>
  );
}
