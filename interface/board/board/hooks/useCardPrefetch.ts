// Resting the pointer on a card for 150 ms loads its detail ahead of the click.
import { useQueryClient } from "@tanstack/react-query";
import { useCallback, useEffect, useRef } from "react";
import { cardDetailQuery } from "../../../core/work/cardDetail";
import { isCardUuid } from "../../../core/work/cards";

export const CARD_HOVER_DELAY_MS = 150;

export function useCardPrefetch() {
  const queryClient = useQueryClient();
  const timer = useRef<ReturnType<typeof setTimeout> | null>(null);

  const cancel = useCallback(() => {
    if (timer.current) clearTimeout(timer.current);
    timer.current = null;
  }, []);
  useEffect(() => cancel, [cancel]);

  const hover = useCallback(
    (uuid: unknown) => {
      cancel();
      if (!isCardUuid(uuid)) return;
      timer.current = setTimeout(() => {
        timer.current = null;
        void queryClient.prefetchQuery(cardDetailQuery(uuid));
      }, CARD_HOVER_DELAY_MS);
    },
    [cancel, queryClient],
  );

  return { hover, leave: cancel };
}
