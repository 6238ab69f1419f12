// Column changes applied to a cached snapshot: appended, changed, removed, moved.
import type { BoardSnapshotData } from "../../../core/work/boardCache";
import { movedColumn, withColumnChange, withoutColumn } from "../../../core/work/columnList";
import type { Pipeline } from "../../../core/work/types";

type Snapshot = BoardSnapshotData | undefined;

export function appendColumn(data: Snapshot, column: Pipeline): Snapshot {
  return data && { ...data, pipelines: [...data.pipelines, column] };
}

export function changeColumn(data: Snapshot, id: number, fields: Partial<Pipeline>): Snapshot {
  return data && { ...data, pipelines: withColumnChange(data.pipelines, id, fields) };
}

export function removeColumn(data: Snapshot, id: number): Snapshot {
  return data && { ...data, pipelines: withoutColumn(data.pipelines, id) };
}

/** The column taken out and put at `index`; every column's `sort` renumbered 0, 1, 2… */
export function reorderColumn(data: Snapshot, id: number, index: number): Snapshot {
  if (!data || !data.pipelines.some((pipeline) => pipeline.id === id)) return data;
  return { ...data, pipelines: movedColumn(data.pipelines, id, index) };
}
