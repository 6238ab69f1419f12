// Moving a card: every board entry of the environment is patched at once (after saving copies),
// the move is sent, and on failure the copies come back with an error toast. On success the
// entries are only marked stale; the move is applied once more in case a snapshot asked before
// it landed meanwhile.
import { useQueryClient } from "@tanstack/react-query";
import { useCallback, useRef, useState } from "react";
import { boardKeys, columnPageKeys } from "../../../core/query/keys";
import { describe, log } from "../../../core/logging";
import { notify } from "../../../core/shell/toast";
import type { BoardCacheOp } from "../../../core/work/boardCache";
import {
  markBoardEntriesStale,
  patchBoardCaches,
  restoreBoardEntries,
  saveBoardEntries,
} from "../../../core/work/boardCacheStore";
import { readId } from "../../../core/work/values";
import type { CardPivot } from "../../../core/work/types";
import { moveCardRequest } from "../api/requests";

export const MOVE_FAILED_TOASTS = ["Erro ao mover card!", "Erro ao mover card"] as const;

export interface CardMove {
  item: CardPivot;
  toPipelineId: number;
  toPosition: number;
}

export function useMoveCard(environmentId: number) {
  const queryClient = useQueryClient();
  const [inFlight, setInFlight] = useState(0);
  const count = useRef(0);

  const change = (delta: number) => {
    count.current += delta;
    setInFlight(count.current);
  };

  const moveCard = useCallback(
    async ({ item, toPipelineId, toPosition }: CardMove): Promise<boolean> => {
      const cardPivotId = readId(item.card_pivot_id);
      const cardId = item.card_id;
      change(1);
      try {
        // A snapshot asked before the move must not land over it.
        await Promise.all([
          queryClient.cancelQueries({ queryKey: boardKeys.environment(environmentId) }),
          queryClient.cancelQueries({ queryKey: columnPageKeys.environment(environmentId) }),
        ]);
        const saved = saveBoardEntries(queryClient, environmentId);
        const op: BoardCacheOp = { kind: "move", cardId, toPipelineId, position: toPosition };
        patchBoardCaches(queryClient, environmentId, op);
        try {
          if (cardPivotId === null) throw new Error("card without placement");
          await moveCardRequest({ pipelineId: toPipelineId, toPosition, cardPivotId });
        } catch (failure) {
          log("info", `[board] move of card ${String(cardId)} failed: ${describe(failure)}`);
          restoreBoardEntries(queryClient, saved);
          for (const text of MOVE_FAILED_TOASTS) notify.error(text);
          return false;
        }
        patchBoardCaches(queryClient, environmentId, op);
        markBoardEntriesStale(queryClient, environmentId);
        return true;
      } finally {
        change(-1);
      }
    },
    [environmentId, queryClient],
  );

  return { moveCard, moving: inFlight > 0 };
}
