// Choosing a card of the organisation: a search field (the search starts once typing has stopped
// for `delayMs`), the matches with where each one sits, and "Carregar mais" for the next page.
import { useState } from "react";
import { useTranslation } from "react-i18next";
import { useDebounced } from "../../shell/useDebounced";
import { cardTitle } from "../cards";
import type { SearchCard } from "../cards/destinations";
import { useCardSearch } from "../cards/useCardSearch";

/** "Environment / Column" of a card's first placement, or "" for a card on no board. */
export function cardPlace(card: SearchCard): string {
  const first = card.card_pivots?.[0];
  return [first?.environment?.name, first?.column?.name].filter(Boolean).join(" / ");
}

export function CardSearchField({
  enterpriseId,
  delayMs,
  selected,
  onSelect,
  excludeId,
  testId,
}: {
  enterpriseId: number | null;
  delayMs: number;
  selected: SearchCard | null;
  onSelect: (card: SearchCard) => void;
  /** A card that may not be chosen (the one being moved). */
  excludeId?: number;
  testId?: string;
}) {
  const { t } = useTranslation();
  const [text, setText] = useState("");
  const search = useDebounced(text.trim(), delayMs);
  const query = useCardSearch(enterpriseId, search);
  const cards = (query.data?.pages ?? [])
    .flatMap((page) => page.cards)
    .filter(
      (card, index, all) =>
        card.id !== excludeId && all.findIndex((c) => c.id === card.id) === index,
    );

  return (
    <div className="card-search" data-testid={testId}>
      <input
        type="search"
        value={text}
        placeholder={t("search_task_placeholder")}
        aria-label={t("search_task_placeholder")}
        onChange={(event) => setText(event.currentTarget.value)}
      />
      <ul className="card-search-results" role="listbox">
        {cards.map((card) => (
          <li key={card.id}>
            <button
              type="button"
              role="option"
              aria-selected={selected?.id === card.id}
              className={selected?.id === card.id ? "selected" : undefined}
              onClick={() => onSelect(card)}
            >
              <span className="card-search-title">{cardTitle(card) ?? t("untitled_task")}</span>
              {cardPlace(card) && <span className="card-search-place">{cardPlace(card)}</span>}
            </button>
          </li>
        ))}
        {query.isFetching && <li className="card-search-note">{t("searching_tasks")}</li>}
        {!query.isFetching && cards.length === 0 && (
          <li className="card-search-note">{t("no_results_found")}</li>
        )}
      </ul>
      {query.hasNextPage && (
        <button
          type="button"
          className="link-button"
          disabled={query.isFetchingNextPage}
          onClick={() => void query.fetchNextPage()}
        >
          {t("load_more")}
        </button>
      )}
    </div>
  );
}
