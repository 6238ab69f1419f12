// What a board is filtered and sorted by. The snapshot and every further page of a column are
// asked with the same view, so all pages of one view belong together (and share cache keys).

export type BoardOrder = "asc" | "desc";
export type BoardSortBy = "sort" | "created_at";
export type BoardStatusFilter = "pending" | "in_progress" | "completed";

export interface BoardFilters {
  responsible: string[];
  priority: string[];
  status: string[];
  tags: string[];
  created_from: string;
  created_to: string;
  conclusion_from: string;
  conclusion_to: string;
}

export interface BoardView {
  search: string;
  order: BoardOrder;
  sortBy: BoardSortBy;
  filters: BoardFilters;
  /** The due-date range, `yyyy-MM-dd`; empty when not set. */
  dueFrom: string;
  dueTo: string;
}

export const BOARD_PAGE_SIZE = 20;

export const EMPTY_BOARD_FILTERS: BoardFilters = {
  responsible: [],
  priority: [],
  status: [],
  tags: [],
  created_from: "",
  created_to: "",
  conclusion_from: "",
  conclusion_to: "",
};

/** The view a board opens with when the address carries none of its keys. */
export const DEFAULT_BOARD_VIEW: BoardView = {
  search: "",
  order: "asc",
  sortBy: "sort",
  filters: EMPTY_BOARD_FILTERS,
  dueFrom: "",
  dueTo: "",
};

/**
 * The `filters` of a request in bracket notation: `filters[key]` for a text, `filters[key][]`
 * repeated for each member of a list; empty lists and texts left out, due dates only as a range.
 */
export function filterParams(view: BoardView): Record<string, string | string[]> {
  const out: Record<string, string | string[]> = {};
  const { filters } = view;
  for (const key of ["responsible", "priority", "status", "tags"] as const) {
    if (filters[key].length > 0) out[`filters[${key}][]`] = filters[key];
  }
  const texts: Array<[string, string]> = [
    ["created_from", filters.created_from],
    ["created_to", filters.created_to],
    ["conclusion_from", filters.conclusion_from],
    ["conclusion_to", filters.conclusion_to],
    ["duedate_from", view.dueFrom],
    ["duedate_to", view.dueTo],
  ];
  for (const [key, value] of texts) if (value !== "") out[`filters[${key}]`] = value;
  return out;
}

/** Query parameters of the snapshot (`sort_by`), filters written in bracket notation. */
export function snapshotParams(
  view: BoardView,
  page = 1,
  perPage = BOARD_PAGE_SIZE,
): Record<string, unknown> {
  return {
    per_page: perPage,
    page,
    search: view.search,
    order: view.order,
    sort_by: view.sortBy,
    ...filterParams(view),
  };
}

/** Where the next page of a column starts: its cursor when the service gave one, else a number. */
export type ColumnPageParam = { after: string } | { nextPage: number };

/** The next page after one that reported these paging fields, or null at the end. */
export function nextColumnPageParam(paging: {
  current_page: number;
  next_cursor: string | null;
  has_more: boolean;
}): ColumnPageParam | null {
  if (!paging.has_more) return null;
  if (paging.next_cursor !== null) return { after: paging.next_cursor };
  return { nextPage: paging.current_page + 1 };
}

/** Query parameters of a further column page (`sortBy`, and `after` or `nextPage`). */
export function columnPageParams(
  view: BoardView,
  pageParam: ColumnPageParam,
  perPage = BOARD_PAGE_SIZE,
): Record<string, unknown> {
  const position =
    "after" in pageParam ? { after: pageParam.after } : { nextPage: pageParam.nextPage };
  return {
    per_page: perPage,
    ...position,
    search: view.search,
    order: view.order,
    sortBy: view.sortBy,
    ...filterParams(view),
  };
}

/** Whether a view differs from the default one (the board marks its filter button). */
export function isDefaultView(view: BoardView): boolean {
  return (
    view.search === "" &&
    view.order === "asc" &&
    view.sortBy === "sort" &&
    view.dueFrom === "" &&
    view.dueTo === "" &&
    Object.keys(filterParams({ ...view, dueFrom: "", dueTo: "" })).length === 0
  );
}
