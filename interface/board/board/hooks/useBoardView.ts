// The board's view (search, sort, filters) lives in the address, replacing the history entry.
// It is remembered per environment in session storage: entering an environment whose address
// carries no view key puts the remembered one back; clearing the filters forgets it.
import {
  parseAsArrayOf,
  parseAsString,
  parseAsStringLiteral,
  useQueryStates,
  type inferParserType,
} from "nuqs";
import { useCallback, useEffect, useMemo, useRef } from "react";
import { readObject, removeKey, writeJson } from "../../../core/storage";
import { type BoardFilters, type BoardView } from "../../../core/work/boardView";

const list = parseAsArrayOf(parseAsString).withDefault([]);
const text = parseAsString.withDefault("");

export const BOARD_VIEW_PARSERS = {
  board_search: text,
  board_order: parseAsStringLiteral(["asc", "desc"] as const).withDefault("asc"),
  board_sort_by: parseAsStringLiteral(["sort", "created_at"] as const).withDefault("sort"),
  board_responsible: list,
  board_priority: list,
  board_status: list,
  board_tags: list,
  board_from: text,
  board_to: text,
  board_created_from: text,
  board_created_to: text,
  board_conclusion_from: text,
  board_conclusion_to: text,
};

export type BoardViewState = inferParserType<typeof BOARD_VIEW_PARSERS>;
export type BoardViewKey = keyof BoardViewState;

const VIEW_KEYS = Object.keys(BOARD_VIEW_PARSERS) as BoardViewKey[];

export function savedViewKey(environmentUuid: string): string {
  return `view-filters:board_${environmentUuid}`;
}

/** The view the requests and cache keys use, built from the address's values. */
export function viewFromState(state: BoardViewState): BoardView {
  const filters: BoardFilters = {
    responsible: state.board_responsible,
    priority: state.board_priority,
    status: state.board_status,
    tags: state.board_tags,
    created_from: state.board_created_from,
    created_to: state.board_created_to,
    conclusion_from: state.board_conclusion_from,
    conclusion_to: state.board_conclusion_to,
  };
  return {
    search: state.board_search,
    order: state.board_order,
    sortBy: state.board_sort_by,
    filters,
    dueFrom: state.board_from,
    dueTo: state.board_to,
  };
}

/** The address's view keys that hold something other than their default, as raw values. */
function nonDefault(state: BoardViewState): Partial<BoardViewState> {
  const out: Record<string, unknown> = {};
  for (const key of VIEW_KEYS) {
    const value = state[key];
    const isDefault = Array.isArray(value)
      ? value.length === 0
      : value === BOARD_VIEW_PARSERS[key].defaultValue;
    if (!isDefault) out[key] = value;
  }
  return out as Partial<BoardViewState>;
}

const CLEARED = Object.fromEntries(VIEW_KEYS.map((key) => [key, null])) as Record<
  BoardViewKey,
  null
>;

export function useBoardView(environmentUuid: string | null) {
  const [state, setState] = useQueryStates(BOARD_VIEW_PARSERS, { history: "replace" });
  const restoredFor = useRef<string | null>(null);

  // Entering an environment: its remembered view comes back when the address names none.
  useEffect(() => {
    if (!environmentUuid || restoredFor.current === environmentUuid) return;
    restoredFor.current = environmentUuid;
    if (Object.keys(nonDefault(state)).length > 0) return;
    const saved = readObject<Partial<BoardViewState>>("session", savedViewKey(environmentUuid));
    if (!saved) return;
    const restore: Record<string, unknown> = {};
    for (const key of VIEW_KEYS) if (key in saved) restore[key] = saved[key];
    void setState(restore as Partial<BoardViewState>);
    // Only the environment decides when to restore.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [environmentUuid]);

  // Every change is remembered at once, so leaving by any road keeps it.
  const remembered = useMemo(() => JSON.stringify(nonDefault(state)), [state]);
  useEffect(() => {
    if (!environmentUuid || restoredFor.current !== environmentUuid) return;
    if (remembered === "{}") removeKey("session", savedViewKey(environmentUuid));
    else writeJson("session", savedViewKey(environmentUuid), JSON.parse(remembered) as unknown);
  }, [environmentUuid, remembered]);

  const view = useMemo(() => viewFromState(state), [state]);

  const clear = useCallback(() => {
    if (environmentUuid) removeKey("session", savedViewKey(environmentUuid));
    void setState(CLEARED);
  }, [environmentUuid, setState]);

  return { state, view, setState, clear, isFiltered: remembered !== "{}" };
}
