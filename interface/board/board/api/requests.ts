// Requests of the board: further pages of a column, the column requests (shared with the
// settings panel), the card move and the tags of the filters.
import { api } from "../../../core/api/client";
import { bodyOf } from "../../../core/api/request";
import { readColumnPage, type ColumnPage } from "../../../core/work/board";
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

export {
  createColumn,
  deleteColumn,
  moveColumn,
  setColumnHidden,
  updateColumn,
} from "../../../core/work/columnRequests";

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
