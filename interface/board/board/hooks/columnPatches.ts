// Column changes applied to a cached snapshot: appended, changed, removed, moved.
import type { BoardSnapshotData } from "../../../core/work/boardCache";
import type { Pipeline } from "../../../core/work/types";

type Snapshot = BoardSnapshotData | undefined;

const matches = (pipeline: Pipeline, id: number) => pipeline.id === id;

export function appendColumn(data: Snapshot, column: Pipeline): Snapshot {
  return data && { ...data, pipelines: [...data.pipelines, column] };
}

export function changeColumn(data: Snapshot, id: number, fields: Partial<Pipeline>): Snapshot {
  return (
    data && {
      ...data,
      pipelines: data.pipelines.map((pipeline) =>
        matches(pipeline, id) ? { ...pipeline, ...fields } : pipeline,
      ),
    }
  );
}

export function removeColumn(data: Snapshot, id: number): Snapshot {
  return (
    data && { ...data, pipelines: data.pipelines.filter((pipeline) => !matches(pipeline, id)) }
  );
}

/** The column taken out and put at `index`; every column's `sort` renumbered 0, 1, 2… */
export function reorderColumn(data: Snapshot, id: number, index: number): Snapshot {
  if (!data) return data;
  const moving = data.pipelines.find((pipeline) => matches(pipeline, id));
  if (!moving) return data;
  const rest = data.pipelines.filter((pipeline) => !matches(pipeline, id));
  rest.splice(Math.max(0, Math.min(index, rest.length)), 0, moving);
  return { ...data, pipelines: rest.map((pipeline, sort) => ({ ...pipeline, sort })) };
}
