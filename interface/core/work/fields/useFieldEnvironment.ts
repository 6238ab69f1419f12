// The environment record a card's fields are shown by: the open environment when the card is
// in it, else the card's own environment fetched by uuid (a card opened from "Minhas tarefas",
// say), kept up to date by `visibility-changed` like the open one.
import { useQuery, useQueryClient } from "@tanstack/react-query";
import { useEffect } from "react";
import { fetchEnvironmentByUuid } from "../../environment/api";
import { useEnvironmentContext } from "../../environment/EnvironmentProvider";
import { fieldDefinitionKeys } from "../../query/keys";
import type { Environment } from "../types";
import { sameId } from "../values";
import { withFieldVisibility } from "./fieldModel";
import { onVisibilityChanged } from "./visibilityChanges";

const RECORD_STALE_MS = 60_000;

export function useFieldEnvironment(
  environmentId: number | null,
  environmentUuid: string | null,
): Environment | null {
  const queryClient = useQueryClient();
  const { environment } = useEnvironmentContext();
  const open = environment && sameId(environment.id, environmentId) ? environment : null;
  const queryKey = fieldDefinitionKeys.record(environmentId ?? 0);
  const record = useQuery({
    queryKey,
    queryFn: () => fetchEnvironmentByUuid(environmentUuid ?? ""),
    enabled: open === null && environmentId !== null && Boolean(environmentUuid),
    staleTime: RECORD_STALE_MS,
  });

  const fetched = open === null && environmentId !== null;
  useEffect(() => {
    if (!fetched) return;
    return onVisibilityChanged((change) => {
      if (!sameId(change.environmentId, environmentId)) return;
      queryClient.setQueryData<Environment>(
        fieldDefinitionKeys.record(environmentId ?? 0),
        (old) =>
          old ? withFieldVisibility(old, change.key, change.visibility, change.flags) : old,
      );
    });
  }, [fetched, environmentId, queryClient]);

  return open ?? record.data ?? null;
}
