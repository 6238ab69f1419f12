// The board's snapshot and column pages as the service answers them, read into one shape.
import type { CardPivot, ColumnCards, Pipeline } from "./types";
import { field, idText, isRecord, readCount, readFlag, readId, readNumber } from "./values";

/** The key by which the board addresses a column; an optimistic column keeps its client key. */
export function columnKey(pipeline: { id?: unknown; client_key?: unknown }): string {
  const key = pipeline.client_key ?? pipeline.id;
  return `col-${String(key)}`;
}

function readPivots(value: unknown): CardPivot[] {
  if (!Array.isArray(value)) return [];
  return value.filter(isRecord).map((item) => {
    const cardId = readNumber(item.card_id) ?? readNumber(field(item.card, "id"));
    // Some answers name the placement only by its own `id`.
    const pivotId = readId(item.card_pivot_id) ?? (isRecord(item.card) ? readId(item.id) : null);
    return {
      ...item,
      card_id: cardId ?? NaN,
      ...(pivotId === null ? {} : { card_pivot_id: pivotId }),
    } as CardPivot;
  });
}

/**
 * Where a column stands in its pages. A cursor, when the service gives one, decides alone (with
 * `has_more` as given, true when absent); otherwise the page numbers do.
 */
export function readPaging(page: unknown): {
  current_page: number;
  last_page: number;
  next_cursor: string | null;
  has_more: boolean;
} {
  const cursor = idText(field(page, "next_cursor"));
  const current = readCount(field(page, "current_page")) || 1;
  const last = Math.max(readCount(field(page, "last_page")) || current, 1);
  if (cursor !== null) {
    const given = field(page, "has_more");
    const hasMore = given === undefined || given === null ? true : readFlag(given) === 1;
    return { current_page: current, last_page: last, next_cursor: cursor, has_more: hasMore };
  }
  return { current_page: current, last_page: last, next_cursor: null, has_more: current < last };
}

function readColumnCards(pipeline: Record<string, unknown>): ColumnCards {
  const cards = pipeline.cards;
  if (Array.isArray(cards)) {
    const data = readPivots(cards);
    const total = readNumber(pipeline.total_cards);
    return {
      data,
      total: total ?? data.length,
      current_page: 1,
      last_page: 1,
      next_cursor: null,
      has_more: false,
    };
  }
  const data = readPivots(field(cards, "data"));
  return {
    data,
    total: readNumber(field(cards, "total")) ?? readNumber(pipeline.total_cards) ?? data.length,
    ...readPaging(cards),
  };
}

/** One column: missing sort is 0, flags are 0/1, its first page of cards in one shape. */
export function readPipeline(value: unknown): Pipeline | null {
  if (!isRecord(value)) return null;
  const id = readNumber(value.id);
  if (id === null) return null;
  const pipeline: Pipeline = {
    ...value,
    id,
    name: typeof value.name === "string" ? value.name : "",
    sort: readNumber(value.sort) ?? 0,
    hide: readFlag(value.hide),
    only_responsable_card: readFlag(value.only_responsable_card),
    cards: readColumnCards(value),
    column_key: columnKey({ id, client_key: value.client_key }),
  };
  for (const owner of ["enterprise_id", "environment_id"] as const) {
    const ownerId = readId(value[owner]);
    if (ownerId !== null) pipeline[owner] = ownerId;
  }
  return pipeline;
}

/** The board answer: `pipelines`, or `columns`, or a bare list; ordered by `sort`. */
export function readBoardSnapshot(answer: unknown): Pipeline[] {
  const list = Array.isArray(answer)
    ? answer
    : Array.isArray(field(answer, "pipelines"))
      ? (field(answer, "pipelines") as unknown[])
      : Array.isArray(field(answer, "columns"))
        ? (field(answer, "columns") as unknown[])
        : [];
  return list
    .map(readPipeline)
    .filter((pipeline): pipeline is Pipeline => pipeline !== null)
    .map((pipeline, index) => ({ pipeline, index }))
    .sort((a, b) => a.pipeline.sort - b.pipeline.sort || a.index - b.index)
    .map(({ pipeline }) => pipeline);
}

export interface ColumnPage {
  pipelineId: number;
  cards: CardPivot[];
  total: number;
  current_page: number;
  last_page: number;
  next_cursor: string | null;
  has_more: boolean;
}

/** One page of a column (`card_pivot`, its cursor there or beside it), as the pager keeps it. */
export function readColumnPage(answer: unknown, pipelineId: number): ColumnPage {
  const page = field(answer, "card_pivot");
  const cards = readPivots(field(page, "data"));
  const cursorHolder =
    field(page, "next_cursor") === undefined && field(answer, "next_cursor") !== undefined
      ? {
          ...(isRecord(page) ? page : {}),
          next_cursor: field(answer, "next_cursor"),
          has_more: field(answer, "has_more"),
        }
      : page;
  return {
    pipelineId,
    cards,
    total: readNumber(field(page, "total")) ?? cards.length,
    ...readPaging(cursorHolder),
  };
}
