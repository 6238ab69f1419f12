// The interface-wide Query cache and its conventions.
import { MutationCache, QueryClient } from "@tanstack/react-query";

export const MAX_RETRY_DELAY_MS = 30_000;
export const UNUSED_ENTRY_LIFETIME_MS = 5 * 60_000;

/** Delay before the next retry after `failureCount` failures: min(1000 × 2^n, 30 s). */
export function retryDelay(failureCount: number): number {
  return Math.min(1000 * 2 ** failureCount, MAX_RETRY_DELAY_MS);
}

export function createQueryClient(): QueryClient {
  return new QueryClient({
    mutationCache: new MutationCache(),
    defaultOptions: {
      queries: {
        retry: 1,
        retryDelay,
        refetchOnWindowFocus: false,
        refetchOnReconnect: true,
        staleTime: 0,
        gcTime: UNUSED_ENTRY_LIFETIME_MS,
        networkMode: "online",
      },
      mutations: { retry: false },
    },
  });
}

/** The one cache of this window; sign-out clears it. */
export const queryClient = createQueryClient();
