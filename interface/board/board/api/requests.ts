// Requests of the board: further pages of a column, the column requests, the card move and the
// tags of the filters.
import { api } from "../../../core/api/client";
import { bodyOf } from "../../../core/api/request";
import { readColumnPage, readPipeline, type ColumnPage } from "../../../core/work/board";
import {
  columnPageParams,
  type BoardView,
  type ColumnPageParam,
} from "../../../core/work/boardView";
import { field, readId } from "../../../core/work/values";

const path = (template: string, id: number | string) =>
  template.replace("{id}", encodeURIComponent(String(id)));

export async function fetchColumnPage(
  pipelineId: number,
  view: BoardView,
  pageParam: ColumnPageParam,
  signal?: AbortSignal,
): Promise<ColumnPage> {
  const body = await bodyOf(
    api.get<unknown>(path("/pipeline/cards/{id}", pipelineId), {
      params: columnPageParams(view, pageParam),
      signal,
    }),
  );
  return readColumnPage(body, pipelineId);
}

export { fetchAllPipelines } from "../../../core/work/cards/destinations";

export interface ColumnScope {
  enterprise_id: number;
  environment_id: number;
}

export interface NewColumn extends ColumnScope {
  name: string;
  color: string | null;
  photo: string | null;
}

/** Answers the created column's `id` and `sort`. */
export async function createColumn(column: NewColumn): Promise<{ id: number; sort: number }> {
  const body = await bodyOf(api.post<unknown>("/pipeline", { ...column, hide: 0 }));
  const pipeline = readPipeline(field(body, "pipeline"));
  if (!pipeline) throw { status: 500, message: "Resposta sem coluna" };
  return { id: pipeline.id, sort: pipeline.sort };
}

export interface ColumnChange extends ColumnScope {
  name: string;
  sort: number;
  color: string | null;
  photo: string | null;
}

export function updateColumn(pipelineId: number, change: ColumnChange): Promise<unknown> {
  return bodyOf(api.put<unknown>(path("/pipeline/{id}", pipelineId), change));
}

/** Moves a column to `sort`, its index among all columns (hidden ones counted). */
export function moveColumn(pipelineId: number, sort: number, scope: ColumnScope): Promise<unknown> {
  return bodyOf(api.post<unknown>(path("/pipeline/order/{id}", pipelineId), { sort, ...scope }));
}

export function setColumnHidden(pipelineId: number, hidden: boolean): Promise<unknown> {
  return bodyOf(
    api.put<unknown>(path("/pipeline/hide/{id}", pipelineId), { hide: hidden ? 1 : 0 }),
  );
}

export function deleteColumn(pipelineId: number): Promise<unknown> {
  return bodyOf(api.delete<unknown>(path("/pipeline/{id}", pipelineId)));
}

/** Places a card at the 0-based `to_position` of a column. */
export function moveCardRequest(move: {
  pipelineId: number;
  toPosition: number;
  cardPivotId: number;
}): Promise<unknown> {
  return bodyOf(
    api.put<unknown>("/card/order", {
      pipeline_id: move.pipelineId,
      to_position: move.toPosition,
      card_pivots_id: move.cardPivotId,
    }),
  );
}

export interface TagOption {
  id: number;
  name: string;
  color: string | null;
}

export async function fetchEnvironmentTags(environmentId: number): Promise<TagOption[]> {
  const body = await bodyOf(api.get<unknown>(path("/environment/{id}/tags", environmentId)));
  const tags = field(body, "tags");
  if (!Array.isArray(tags)) return [];
  return tags.flatMap((tag) => {
    const id = readId(field(tag, "id"));
    const name = field(tag, "name");
    if (id === null || typeof name !== "string") return [];
    const color = field(tag, "color");
    return [{ id, name, color: typeof color === "string" ? color : null }];
  });
}
