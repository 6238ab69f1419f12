// The column requests: create, change (name, colour or icon), move among all columns, hide or
// show, delete. The board and the environment's settings panel both send them.
import { api } from "../api/client";
import { bodyOf } from "../api/request";
import { readPipeline } from "./board";
import { field } from "./values";

const path = (template: string, id: number) =>
  template.replace("{id}", encodeURIComponent(String(id)));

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

/**
 * Creates a column for each row, one after another so that they keep their order. Stops at the
 * first refusal and answers the rows not created (that one and those after it), so nothing the
 * user typed is lost, and the refusal.
 */
export async function createColumnsInOrder<Row>(
  rows: readonly Row[],
  columnOf: (row: Row) => NewColumn,
  create: (column: NewColumn) => Promise<unknown> = createColumn,
): Promise<{ left: Row[]; failure: unknown }> {
  for (const [index, row] of rows.entries()) {
    try {
      await create(columnOf(row));
    } catch (failure) {
      return { left: rows.slice(index), failure };
    }
  }
  return { left: [], failure: null };
}
