// The board's cached copies and the pure patches every writer applies to them (the board's own
// drag and drop, card operations, live events). Entries are grouped by view: a snapshot and the
// further pages of its columns asked with the same view form one drawn column list each, so a
// position means the same place in all of them.
import type { InfiniteData, QueryKey } from "@tanstack/react-query";
import { boardViewSignature } from "../query/keys";
import type { ColumnPage } from "./board";
import type { ColumnPageParam } from "./boardView";
import type { CardPivot, Pipeline } from "./types";
import { mergeRelatedValues } from "./fields/relatedValues";
import { field, idText, isRecord, readNumber } from "./values";

/** A snapshot entry (`environment-board`): the columns, each with its first page of cards. */
export interface BoardSnapshotData {
  pipelines: Pipeline[];
}

/** A column entry (`pipeline-cards-by-column`): the pages after the snapshot's first one. */
export type ColumnPagesData = InfiniteData<ColumnPage, ColumnPageParam>;

export type CacheEntry = readonly [QueryKey, unknown];

/** Fields of a card (merged into the item's nested record, or the item when it has none). */
export type CardFields = Record<string, unknown>;

export type BoardCacheOp =
  | { kind: "insert"; pipelineId: number; item: CardPivot; position: number | null }
  | { kind: "remove"; cardId: unknown }
  | {
      kind: "update";
      cardId: unknown;
      fields: CardFields;
      /** Fields of the placement itself (ids given by the service to a temporary card). */
      placement?: Partial<CardPivot>;
    }
  | {
      kind: "move";
      cardId: unknown;
      toPipelineId: number;
      position: number | null;
      /** Fresher fields of the card (from a live event), merged into the moved item. */
      fields?: CardFields;
    };

/** The identity of a card item: `card_id`, else `id`, else the nested card's `id`, as text. */
export function itemCardId(item: unknown): string | null {
  return (
    idText(field(item, "card_id")) ??
    idText(field(item, "id")) ??
    idText(field(field(item, "card"), "id"))
  );
}

function isItem(item: unknown, cardId: string): boolean {
  return itemCardId(item) === cardId;
}

/**
 * Merges card fields into an item: into its nested `card`, or into the item itself. Relation
 * values that come without their related card keep the held form (`mergeRelatedValues`).
 */
export function withCardFields(item: CardPivot, fields: CardFields): CardPivot {
  const held: Record<string, unknown> = isRecord(item.card) ? item.card : item;
  const merged =
    "inputs" in fields
      ? { ...fields, inputs: mergeRelatedValues(held.inputs, fields.inputs) }
      : fields;
  if (isRecord(item.card))
    return { ...item, card: { ...item.card, ...merged } as CardPivot["card"] };
  return { ...item, ...merged };
}

/** The item as it sits in another column. */
export function placedIn(item: CardPivot, pipelineId: number): CardPivot {
  const placed: CardPivot = { ...item, pipeline_id: pipelineId };
  if (isRecord(item.card))
    placed.card = { ...item.card, pipeline_id: pipelineId } as CardPivot["card"];
  return placed;
}

export function isBoardSnapshotData(data: unknown): data is BoardSnapshotData {
  return isRecord(data) && Array.isArray(data.pipelines);
}

export function isColumnPagesData(data: unknown): data is ColumnPagesData {
  return isRecord(data) && Array.isArray(data.pages) && data.pages.every(isRecord);
}

function clampPosition(position: number | null, length: number): number | null {
  if (position === null || !Number.isFinite(position) || position < 0) return null;
  return Math.min(Math.trunc(position), length);
}

function pipelineMatches(pipeline: Pipeline, pipelineId: number): boolean {
  return readNumber(pipeline.id) === pipelineId;
}

function insertAt<T>(list: readonly T[], index: number, value: T): T[] {
  return [...list.slice(0, index), value, ...list.slice(index)];
}

/** One view of an environment: its snapshot (when cached) and its columns' further pages. */
interface ViewGroup {
  board: { key: QueryKey; data: BoardSnapshotData } | null;
  columns: Map<string, { key: QueryKey; data: ColumnPagesData }>;
}

function columnIdOfKey(key: QueryKey): string | null {
  return key[0] === "pipeline-cards-by-column" ? idText(key[2]) : null;
}

function groupEntries(entries: readonly CacheEntry[]): ViewGroup[] {
  const groups = new Map<string, ViewGroup>();
  let loose = 0;
  const groupOf = (signature: string | null) => {
    // Keys of another shape still get patched, each on its own.
    const name = signature ?? `loose-${loose++}`;
    let group = groups.get(name);
    if (!group) {
      group = { board: null, columns: new Map() };
      groups.set(name, group);
    }
    return group;
  };
  for (const [key, data] of entries) {
    if (isBoardSnapshotData(data) && key[0] === "environment-board") {
      const signature = boardViewSignature(key);
      const group = groupOf(signature);
      if (group.board) groupOf(null).board = { key, data };
      else group.board = { key, data };
    } else if (isColumnPagesData(data)) {
      const pipelineId = columnIdOfKey(key);
      if (pipelineId === null) continue;
      groupOf(boardViewSignature(key)).columns.set(pipelineId, { key, data });
    }
  }
  return [...groups.values()];
}

function boardPipeline(group: ViewGroup, pipelineId: number): Pipeline | null {
  return (
    group.board?.data.pipelines.find((pipeline) => pipelineMatches(pipeline, pipelineId)) ?? null
  );
}

function setBoardPipeline(group: ViewGroup, pipelineId: number, next: (p: Pipeline) => Pipeline) {
  if (!group.board) return;
  group.board = {
    key: group.board.key,
    data: {
      ...group.board.data,
      pipelines: group.board.data.pipelines.map((pipeline) =>
        pipelineMatches(pipeline, pipelineId) ? next(pipeline) : pipeline,
      ),
    },
  };
}

function findInGroup(group: ViewGroup, cardId: string): CardPivot | null {
  for (const pipeline of group.board?.data.pipelines ?? []) {
    const found = pipeline.cards.data.find((item) => isItem(item, cardId));
    if (found) return found;
  }
  for (const column of group.columns.values()) {
    for (const page of column.data.pages) {
      const found = page.cards.find((item) => isItem(item, cardId));
      if (found) return found;
    }
  }
  return null;
}

function removeFromGroup(group: ViewGroup, cardId: string): void {
  const boardHeld = new Set<number>();
  if (group.board) {
    const pipelines = group.board.data.pipelines.map((pipeline) => {
      if (!pipeline.cards.data.some((item) => isItem(item, cardId))) return pipeline;
      boardHeld.add(pipeline.id);
      return {
        ...pipeline,
        cards: {
          ...pipeline.cards,
          data: pipeline.cards.data.filter((item) => !isItem(item, cardId)),
          total: Math.max(0, pipeline.cards.total - 1),
        },
      };
    });
    if (boardHeld.size > 0)
      group.board = { ...group.board, data: { ...group.board.data, pipelines } };
  }
  for (const [pipelineKey, column] of group.columns) {
    let held = false;
    const pages = column.data.pages.map((page) => {
      if (!page.cards.some((item) => isItem(item, cardId))) return page;
      held = true;
      return {
        ...page,
        cards: page.cards.filter((item) => !isItem(item, cardId)),
        total: Math.max(0, page.total - 1),
      };
    });
    if (!held) continue;
    group.columns.set(pipelineKey, { ...column, data: { ...column.data, pages } });
    // The column's count is the snapshot's: a card from a later page lowers it too.
    const pipelineId = readNumber(pipelineKey);
    if (pipelineId !== null && !boardHeld.has(pipelineId)) {
      setBoardPipeline(group, pipelineId, (pipeline) => ({
        ...pipeline,
        cards: { ...pipeline.cards, total: Math.max(0, pipeline.cards.total - 1) },
      }));
    }
  }
}

/** Pages cut back to their old sizes, the page holding `index` (else the last) taking one more. */
function insertIntoPages(pages: ColumnPage[], index: number, item: CardPivot): ColumnPage[] {
  let offset = 0;
  let target = pages.length - 1;
  for (let i = 0; i < pages.length; i += 1) {
    if (index < offset + pages[i].cards.length) {
      target = i;
      break;
    }
    if (i < pages.length - 1) offset += pages[i].cards.length;
  }
  return pages.map((page, i) =>
    i === target
      ? {
          ...page,
          cards: insertAt(
            page.cards,
            Math.min(Math.max(index - offset, 0), page.cards.length),
            item,
          ),
          total: page.total + 1,
        }
      : page,
  );
}

function insertIntoGroup(
  group: ViewGroup,
  pipelineId: number,
  item: CardPivot,
  position: number | null,
): void {
  const cardId = itemCardId(item);
  if (cardId === null) return;
  const pipeline = boardPipeline(group, pipelineId);
  const column = group.columns.get(String(pipelineId)) ?? null;
  if (!pipeline && !column) return;
  const boardList = pipeline?.cards.data ?? [];
  const pages = column?.data.pages ?? [];
  const present =
    boardList.some((entry) => isItem(entry, cardId)) ||
    pages.some((page) => page.cards.some((entry) => isItem(entry, cardId)));
  if (present) return;

  const length = boardList.length + pages.reduce((sum, page) => sum + page.cards.length, 0);
  const lastPage = pages.length > 0 ? pages[pages.length - 1] : null;
  const moreAfter = lastPage ? lastPage.has_more : (pipeline?.cards.has_more ?? false);
  let index = clampPosition(position, length);
  // "At the end" of a column with unread pages is not drawn yet: it arrives with those pages.
  if (index === null && !moreAfter) index = length;

  const placed = placedIn(item, pipelineId);
  const inBoard = pipeline !== null && index !== null && index <= boardList.length;
  if (pipeline) {
    setBoardPipeline(group, pipelineId, (current) => ({
      ...current,
      cards: {
        ...current.cards,
        data: inBoard ? insertAt(current.cards.data, index ?? 0, placed) : current.cards.data,
        total: current.cards.total + 1,
      },
    }));
  }
  if (inBoard || index === null || !column || pages.length === 0) return;
  group.columns.set(String(pipelineId), {
    ...column,
    data: { ...column.data, pages: insertIntoPages(pages, index - boardList.length, placed) },
  });
}

function updateInGroup(
  group: ViewGroup,
  cardId: string,
  fields: CardFields,
  placement: Partial<CardPivot> = {},
): void {
  const update = (item: CardPivot) => ({ ...withCardFields(item, fields), ...placement });
  if (group.board) {
    let changed = false;
    const pipelines = group.board.data.pipelines.map((pipeline) => {
      if (!pipeline.cards.data.some((item) => isItem(item, cardId))) return pipeline;
      changed = true;
      return {
        ...pipeline,
        cards: {
          ...pipeline.cards,
          data: pipeline.cards.data.map((item) => (isItem(item, cardId) ? update(item) : item)),
        },
      };
    });
    if (changed) group.board = { ...group.board, data: { ...group.board.data, pipelines } };
  }
  for (const [pipelineKey, column] of group.columns) {
    if (!column.data.pages.some((page) => page.cards.some((item) => isItem(item, cardId))))
      continue;
    const pages = column.data.pages.map((page) => ({
      ...page,
      cards: page.cards.map((item) => (isItem(item, cardId) ? update(item) : item)),
    }));
    group.columns.set(pipelineKey, { ...column, data: { ...column.data, pages } });
  }
}

function applyToGroup(group: ViewGroup, op: BoardCacheOp): void {
  switch (op.kind) {
    case "insert":
      insertIntoGroup(group, op.pipelineId, op.item, op.position);
      return;
    case "remove": {
      const cardId = idText(op.cardId);
      if (cardId !== null) removeFromGroup(group, cardId);
      return;
    }
    case "update": {
      const cardId = idText(op.cardId);
      if (cardId !== null) updateInGroup(group, cardId, op.fields, op.placement);
      return;
    }
    case "move": {
      const cardId = idText(op.cardId);
      if (cardId === null) return;
      const held = findInGroup(group, cardId);
      const fields = op.fields && isRecord(op.fields) ? op.fields : null;
      const item: CardPivot | null = held
        ? fields
          ? withCardFields(held, fields)
          : held
        : fields
          ? ({
              card_id: readNumber(cardId) ?? NaN,
              card: { ...fields, id: readNumber(cardId) ?? fields.id },
            } as CardPivot)
          : null;
      removeFromGroup(group, cardId);
      if (item) insertIntoGroup(group, op.toPipelineId, item, op.position);
      return;
    }
  }
}

/**
 * Applies one patch to every given entry and answers the entries it changed, with their new
 * data; entries it leaves alone are not in the answer.
 */
export function patchBoardEntries(entries: readonly CacheEntry[], op: BoardCacheOp): CacheEntry[] {
  const before = new Map<QueryKey, unknown>(entries.map(([key, data]) => [key, data]));
  const changed: CacheEntry[] = [];
  for (const group of groupEntries(entries)) {
    applyToGroup(group, op);
    const results: CacheEntry[] = [
      ...(group.board ? [[group.board.key, group.board.data] as const] : []),
      ...[...group.columns.values()].map((column) => [column.key, column.data] as const),
    ];
    for (const [key, data] of results) if (before.get(key) !== data) changed.push([key, data]);
  }
  return changed;
}

/** A column as the cached snapshots hold it. */
export function findBoardPipeline(
  entries: readonly CacheEntry[],
  pipelineId: number,
): Pipeline | null {
  for (const group of groupEntries(entries)) {
    const found = boardPipeline(group, pipelineId);
    if (found) return found;
  }
  return null;
}

/** The first cached item of a card: snapshots first, then column pages. */
export function findBoardItem(entries: readonly CacheEntry[], cardId: unknown): CardPivot | null {
  const id = idText(cardId);
  if (id === null) return null;
  const groups = groupEntries(entries);
  for (const group of groups) {
    const found = group.board ? findInGroup({ board: group.board, columns: new Map() }, id) : null;
    if (found) return found;
  }
  for (const group of groups) {
    const found = findInGroup({ board: null, columns: group.columns }, id);
    if (found) return found;
  }
  return null;
}
