// What is fetched again when a field definition changes (here or in another member's window):
// the environment, its field definitions, the board snapshots, column pages, the older board and
// every card detail.
import type { QueryClient, QueryKey } from "@tanstack/react-query";
import {
  boardKeys,
  cardDetailKeys,
  columnPageKeys,
  fieldDefinitionKeys,
  pagedBoardKeys,
  type KeyId,
} from "../../query/keys";

export function fieldRefetchKeys(environmentId: KeyId): QueryKey[] {
  return [
    fieldDefinitionKeys.environment,
    fieldDefinitionKeys.inputs,
    boardKeys.environment(environmentId),
    columnPageKeys.environment(environmentId),
    pagedBoardKeys.all,
    cardDetailKeys.all,
  ];
}

export function refetchAfterFieldChange(queryClient: QueryClient, environmentId: KeyId): void {
  for (const queryKey of fieldRefetchKeys(environmentId))
    void queryClient.invalidateQueries({ queryKey });
}
