// The board's header: search (reaching the address 300 ms after the last keystroke), sort,
// filters, the hidden columns and the new card button.
import { useEffect, useRef, useState } from "react";
import { useDismiss } from "../../../core/shell/useDismiss";
import { useTranslation } from "react-i18next";
import type { UserSummary } from "../../../core/work/types";
import { PRIORITIES } from "../../../core/work/priority";
import type { TagOption } from "../api/requests";
import type { BoardViewState } from "../hooks/useBoardView";

export const SEARCH_DELAY_MS = 300;

const SORTS = [
  { labelKey: "custom_order", order: "asc", sortBy: "sort" },
  { labelKey: "recent_dates", order: "desc", sortBy: "created_at" },
  { labelKey: "older_dates", order: "asc", sortBy: "created_at" },
] as const;

const STATUSES = [
  { value: "pending", labelKey: "pending_text", text: "Pendente" },
  { value: "in_progress", labelKey: "in_progress_text", text: "Em andamento" },
  { value: "completed", labelKey: "completed_text", text: "Concluída" },
] as const;

type SetView = (patch: { [K in keyof BoardViewState]?: BoardViewState[K] | null }) => void;

function toggle(list: readonly string[], value: string): string[] {
  return list.includes(value) ? list.filter((entry) => entry !== value) : [...list, value];
}

function SearchBox({ value, onChange }: { value: string; onChange: (text: string) => void }) {
  const { t } = useTranslation();
  const [text, setText] = useState(value);
  const timer = useRef<ReturnType<typeof setTimeout> | null>(null);
  useEffect(() => setText(value), [value]);
  useEffect(
    () => () => {
      if (timer.current) clearTimeout(timer.current);
    },
    [],
  );
  return (
    <input
      type="search"
      className="board-search"
      placeholder={t("search_placeholder", "Pesquisar")}
      aria-label={t("search_placeholder", "Pesquisar")}
      value={text}
      onChange={(event) => {
        const next = event.target.value;
        setText(next);
        if (timer.current) clearTimeout(timer.current);
        timer.current = setTimeout(() => onChange(next.trim()), SEARCH_DELAY_MS);
      }}
    />
  );
}

function Dropdown({
  label,
  active,
  testId,
  children,
}: {
  label: string;
  active: boolean;
  testId: string;
  children: React.ReactNode;
}) {
  const [open, setOpen] = useState(false);
  const anchor = useRef<HTMLDivElement>(null);
  useDismiss(open, anchor, setOpen);
  return (
    <div className="toolbar-dropdown" ref={anchor}>
      <button
        type="button"
        className={`toolbar-button${active ? " active" : ""}`}
        aria-expanded={open}
        data-testid={testId}
        onClick={() => setOpen((was) => !was)}
      >
        {label}
      </button>
      {open && <div className="toolbar-panel">{children}</div>}
    </div>
  );
}

export function BoardToolbar({
  state,
  setView,
  clear,
  filtered,
  people,
  tags,
  hiddenColumns,
  canEdit,
  canManage,
  settingsOpen,
  onToggleSettings,
  onNewTask,
}: {
  state: BoardViewState;
  setView: SetView;
  clear: () => void;
  filtered: boolean;
  people: UserSummary[];
  tags: TagOption[];
  hiddenColumns: React.ReactNode;
  canEdit: boolean;
  canManage: boolean;
  settingsOpen: boolean;
  onToggleSettings: () => void;
  onNewTask: () => void;
}) {
  const { t } = useTranslation();
  const sortActive = state.board_order !== "asc" || state.board_sort_by !== "sort";
  const filterCount =
    state.board_responsible.length +
    state.board_priority.length +
    state.board_status.length +
    state.board_tags.length +
    [
      state.board_from,
      state.board_to,
      state.board_created_from,
      state.board_created_to,
      state.board_conclusion_from,
      state.board_conclusion_to,
    ].filter((value) => value !== "").length;

  const range = (
    labelKey: string,
    text: string,
    from: "board_from" | "board_created_from" | "board_conclusion_from",
    to: "board_to" | "board_created_to" | "board_conclusion_to",
  ) => (
    <fieldset className="filter-range">
      <legend>{t(labelKey, text)}</legend>
      <input
        type="date"
        aria-label={`${t(labelKey, text)} ${t("from_text", "de")}`}
        value={state[from]}
        onChange={(event) => setView({ [from]: event.target.value || null })}
      />
      <input
        type="date"
        aria-label={`${t(labelKey, text)} ${t("to_text", "até")}`}
        value={state[to]}
        onChange={(event) => setView({ [to]: event.target.value || null })}
      />
    </fieldset>
  );

  return (
    <div className="board-toolbar" data-testid="board-toolbar">
      <SearchBox
        value={state.board_search}
        onChange={(text) => setView({ board_search: text || null })}
      />
      <Dropdown label={t("sort_text", "Ordenar")} active={sortActive} testId="board-sort">
        {SORTS.map((sort) => (
          <label key={sort.labelKey} className="filter-option">
            <input
              type="radio"
              name="board-sort"
              checked={state.board_order === sort.order && state.board_sort_by === sort.sortBy}
              onChange={() => setView({ board_order: sort.order, board_sort_by: sort.sortBy })}
            />
            {t(sort.labelKey)}
          </label>
        ))}
      </Dropdown>
      <Dropdown
        label={
          filterCount > 0
            ? `${t("filters_text", "Filtros")} (${filterCount})`
            : t("filters_text", "Filtros")
        }
        active={filterCount > 0}
        testId="board-filters"
      >
        <div className="filter-grid">
          <fieldset>
            <legend>{t("responsible_text", "Responsável")}</legend>
            {people.map((person) => (
              <label key={person.id} className="filter-option">
                <input
                  type="checkbox"
                  checked={state.board_responsible.includes(String(person.id))}
                  onChange={() =>
                    setView({
                      board_responsible: toggle(state.board_responsible, String(person.id)),
                    })
                  }
                />
                {person.name}
              </label>
            ))}
          </fieldset>
          <fieldset>
            <legend>{t("priority_text", "Prioridade")}</legend>
            {PRIORITIES.map((priority) => (
              <label key={priority.value} className="filter-option">
                <input
                  type="checkbox"
                  checked={state.board_priority.includes(priority.value)}
                  onChange={() =>
                    setView({ board_priority: toggle(state.board_priority, priority.value) })
                  }
                />
                <span className="dot" style={{ background: priority.colour }} />
                {t(priority.labelKey)}
              </label>
            ))}
          </fieldset>
          <fieldset>
            <legend>{t("status_text", "Status")}</legend>
            {STATUSES.map((status) => (
              <label key={status.value} className="filter-option">
                <input
                  type="checkbox"
                  checked={state.board_status.includes(status.value)}
                  onChange={() =>
                    setView({ board_status: toggle(state.board_status, status.value) })
                  }
                />
                {t(status.labelKey, status.text)}
              </label>
            ))}
          </fieldset>
          <fieldset>
            <legend>{t("tags_text", "Etiquetas")}</legend>
            {tags.length === 0 && <span className="muted">—</span>}
            {tags.map((tag) => (
              <label key={tag.id} className="filter-option">
                <input
                  type="checkbox"
                  checked={state.board_tags.includes(String(tag.id))}
                  onChange={() => setView({ board_tags: toggle(state.board_tags, String(tag.id)) })}
                />
                <span className="dot" style={{ background: tag.color ?? "#d1d5db" }} />
                {tag.name}
              </label>
            ))}
          </fieldset>
          {range("due_date_text", "Data de entrega", "board_from", "board_to")}
          {range("creation_date_text", "Data de criação", "board_created_from", "board_created_to")}
          {range(
            "conclusion_date_text",
            "Data de conclusão",
            "board_conclusion_from",
            "board_conclusion_to",
          )}
        </div>
        {filtered && (
          <button type="button" className="link-button" onClick={clear}>
            {t("clear_filters", "Limpar filtros")}
          </button>
        )}
      </Dropdown>
      {hiddenColumns}
      <span className="toolbar-end">
        {canManage && (
          <button
            type="button"
            className={`toolbar-button${settingsOpen ? " active" : ""}`}
            aria-pressed={settingsOpen}
            data-testid="personalize-button"
            onClick={onToggleSettings}
          >
            {t("personalize_button")}
          </button>
        )}
        {canEdit && (
          <button type="button" className="button primary toolbar-new" onClick={onNewTask}>
            + {t("new_task")}
          </button>
        )}
      </span>
    </div>
  );
}
