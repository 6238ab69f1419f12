// The board's own live duties: card patches raised in the window are applied to its caches
// (batched: those arriving within 100 ms together; a batch event flushes at once), so are the
// outcomes of card operations made in dialogs (a refused delete, a move elsewhere), the batch
// event of the channel is passed on, and a connection that comes back after an outage (not a
// quick reconnect) refreshes every board and column page.
import { useQueryClient, type QueryClient } from "@tanstack/react-query";
import { useEffect, useMemo } from "react";
import { withDottedNames, type HandlerTable } from "../../../core/live/handlerTable";
import { onConnectionStateChange, type ConnectionStateChange } from "../../../core/live/liveClient";
import { useEnvironmentWS } from "../../../core/live/useLiveScope";
import {
  onWindowEvent,
  raiseWindowEvent,
  WINDOW_EVENTS,
  type WindowEventName,
} from "../../../core/live/windowEvents";
import { boardKeys, columnPageKeys } from "../../../core/query/keys";
import type { BoardCacheOp } from "../../../core/work/boardCache";
import { patchBoardCaches } from "../../../core/work/boardCacheStore";
import { field, isRecord, readId } from "../../../core/work/values";
import { deleteFailedOp, movedEnvironmentOp } from "./cardWindowEvents";

export const CARD_PATCH_BATCH_MS = 100;

const OUTAGE_STATES = new Set(["disconnected", "unavailable", "failed"]);

/** Only a connection back from an outage refreshes; one regained while connecting does not. */
export function isRecoveryFromOutage(change: ConnectionStateChange): boolean {
  return change.current === "connected" && OUTAGE_STATES.has(change.previous);
}

/** The patches of a batch event: `updates`, or the event itself as a list. */
export function batchUpdates(detail: unknown): Record<string, unknown>[] {
  const list = Array.isArray(detail) ? detail : field(detail, "updates");
  return Array.isArray(list) ? list.filter(isRecord) : [];
}

function applyCardPatch(
  queryClient: QueryClient,
  environmentId: number,
  patch: Record<string, unknown>,
): void {
  const cardId = readId(patch.card_id) ?? readId(patch.id);
  if (cardId === null) return;
  const fields = { ...patch };
  delete fields.card_id;
  patchBoardCaches(queryClient, environmentId, { kind: "update", cardId, fields });
}

/** Collects card patches and applies them together, 100 ms after the first one. */
export class CardPatchBatcher {
  private pending: Record<string, unknown>[] = [];
  private timer: ReturnType<typeof setTimeout> | null = null;

  constructor(private readonly apply: (patches: Record<string, unknown>[]) => void) {}

  add(patch: Record<string, unknown>): void {
    this.pending.push(patch);
    this.timer ??= setTimeout(() => this.flush(), CARD_PATCH_BATCH_MS);
  }

  /** Applies what waits, with `more` after it, at once. */
  flush(more: Record<string, unknown>[] = []): void {
    if (this.timer) clearTimeout(this.timer);
    this.timer = null;
    const patches = [...this.pending, ...more];
    this.pending = [];
    if (patches.length > 0) this.apply(patches);
  }

  stop(): void {
    if (this.timer) clearTimeout(this.timer);
    this.timer = null;
    this.pending = [];
  }
}

export function useBoardLive(enterpriseId: number | null, environmentId: number | null) {
  const queryClient = useQueryClient();

  useEffect(() => {
    if (environmentId === null) return undefined;
    const batcher = new CardPatchBatcher((patches) => {
      for (const patch of patches) applyCardPatch(queryClient, environmentId, patch);
    });
    const stopUpdated = onWindowEvent<unknown>(WINDOW_EVENTS.cardUpdated, (detail) => {
      if (isRecord(detail)) batcher.add(detail);
    });
    const stopBatch = onWindowEvent<unknown>(WINDOW_EVENTS.cardsBatchUpdated, (detail) =>
      batcher.flush(batchUpdates(detail)),
    );
    const operations: [WindowEventName, (detail: unknown) => BoardCacheOp | null][] = [
      [WINDOW_EVENTS.cardDeletedFailed, deleteFailedOp],
      [WINDOW_EVENTS.cardMovedEnvironment, movedEnvironmentOp],
    ];
    const stopOperations = operations.map(([name, opOf]) =>
      onWindowEvent<unknown>(name, (detail) => {
        const op = opOf(detail);
        if (op) patchBoardCaches(queryClient, environmentId, op);
      }),
    );
    return () => {
      stopUpdated();
      stopBatch();
      for (const stop of stopOperations) stop();
      batcher.stop();
    };
  }, [environmentId, queryClient]);

  useEffect(
    () =>
      onConnectionStateChange((change) => {
        if (!isRecoveryFromOutage(change)) return;
        void queryClient.invalidateQueries({ queryKey: boardKeys.all });
        void queryClient.invalidateQueries({ queryKey: columnPageKeys.all });
      }),
    [queryClient],
  );

  const table = useMemo<HandlerTable>(
    () =>
      withDottedNames({
        "cards.batch-updated": (data) => raiseWindowEvent(WINDOW_EVENTS.cardsBatchUpdated, data),
      }),
    [],
  );
  useEnvironmentWS(enterpriseId, environmentId, table);
}
