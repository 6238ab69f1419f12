// Adding a card from a column's form, through the card creation of the core (the temporary card,
// the service's ids, the rollback with the error toast).
import { useCallback } from "react";
import { useCreateCard } from "../../../core/work/cards/useCreateCard";
import type { Environment, Pipeline } from "../../../core/work/types";

export function useCreateColumnCard(environment: Environment, userId: number | null) {
  const creation = useCreateCard(userId);
  return useCallback(
    async (pipeline: Pipeline, title: string, top: boolean) => {
      await creation?.inColumn({ environment, pipeline, title, top });
    },
    [creation, environment],
  );
}
