// Resting the pointer on an environment row for 1.5 s loads its members and the first page of
// its board ahead of the click: one prefetch per environment at a time, none again within 15 s,
// and never for the environment already open.
import { useQueryClient } from "@tanstack/react-query";
import { useCallback, useEffect, useRef } from "react";
import { useEnvironmentContext } from "../../../core/environment/EnvironmentProvider";
import { boardSnapshotQuery } from "../../../core/work/boardQueries";
import { DEFAULT_BOARD_VIEW } from "../../../core/work/boardView";
import type { Environment } from "../../../core/work/types";
import { environmentMembersQuery } from "./queries";

export const HOVER_DELAY_MS = 1500;
export const PREFETCH_PAUSE_MS = 15_000;

/** Decides whether an environment may be prefetched now, and remembers that it was. */
export class PrefetchGate {
  private readonly running = new Set<number>();
  private readonly last = new Map<number, number>();

  begin(environmentId: number, now: number): boolean {
    if (this.running.has(environmentId)) return false;
    const previous = this.last.get(environmentId);
    if (previous !== undefined && now - previous < PREFETCH_PAUSE_MS) return false;
    this.running.add(environmentId);
    this.last.set(environmentId, now);
    return true;
  }

  end(environmentId: number): void {
    this.running.delete(environmentId);
  }
}

export function useHoverPrefetch() {
  const queryClient = useQueryClient();
  const { environment: current } = useEnvironmentContext();
  const gate = useRef(new PrefetchGate());
  const timer = useRef<ReturnType<typeof setTimeout> | null>(null);

  const cancel = useCallback(() => {
    if (timer.current) clearTimeout(timer.current);
    timer.current = null;
  }, []);
  useEffect(() => cancel, [cancel]);

  const prefetch = useCallback(
    async (environment: Environment) => {
      if (!gate.current.begin(environment.id, Date.now())) return;
      try {
        await Promise.all([
          queryClient.prefetchQuery(environmentMembersQuery(environment.id)),
          // The board's first page exactly as the board asks for it when it opens unfiltered.
          queryClient.prefetchQuery({
            ...boardSnapshotQuery(environment.id, DEFAULT_BOARD_VIEW),
            staleTime: 30_000,
          }),
        ]);
      } finally {
        gate.current.end(environment.id);
      }
    },
    [queryClient],
  );

  const onPointerEnter = useCallback(
    (environment: Environment) => {
      cancel();
      if (current?.id === environment.id) return;
      timer.current = setTimeout(() => void prefetch(environment), HOVER_DELAY_MS);
    },
    [cancel, current, prefetch],
  );

  return { onPointerEnter, onPointerLeave: cancel };
}
