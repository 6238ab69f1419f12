// The board snapshot as every reader asks for it (the board, and the prefetch on hovering an
// environment), so both fill the same cache entry with the same shape.
import { queryOptions } from "@tanstack/react-query";
import { api } from "../api/client";
import { isServiceError } from "../api/errors";
import { bodyOf } from "../api/request";
import { boardKeys, type KeyId } from "../query/keys";
import { readBoardSnapshot } from "./board";
import type { BoardSnapshotData } from "./boardCache";
import { snapshotParams, type BoardView } from "./boardView";

export const SNAPSHOT_STALE_MS = 2 * 60_000;

/** Refusals that another try cannot change. */
const FINAL_STATUSES = new Set([400, 403, 404, 422]);

/** One retry, except after a refusal. */
export function retryUnlessRefused(failureCount: number, failure: unknown): boolean {
  if (isServiceError(failure) && FINAL_STATUSES.has(failure.status)) return false;
  return failureCount < 1;
}

export async function fetchBoardSnapshot(
  environmentId: KeyId,
  view: BoardView,
  signal?: AbortSignal,
): Promise<BoardSnapshotData> {
  const body = await bodyOf(
    api.get<unknown>(`/environment/${encodeURIComponent(String(environmentId))}/board`, {
      params: snapshotParams(view),
      signal,
    }),
  );
  return { pipelines: readBoardSnapshot(body) };
}

export function boardSnapshotQuery(environmentId: KeyId, view: BoardView) {
  return queryOptions({
    queryKey: boardKeys.snapshot(environmentId, view),
    queryFn: ({ signal }) => fetchBoardSnapshot(environmentId, view, signal),
    staleTime: SNAPSHOT_STALE_MS,
    refetchOnWindowFocus: false,
    retry: retryUnlessRefused,
  });
}
