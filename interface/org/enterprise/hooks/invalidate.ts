import type { QueryClient } from "@tanstack/react-query";
import { membershipKeys, workspaceKeys } from "../api/keys";

/** After a create, delete or restore every list of organisations is out of date. */
export function invalidateEnterpriseLists(queryClient: QueryClient): void {
  void queryClient.invalidateQueries({ queryKey: membershipKeys.all });
  void queryClient.invalidateQueries({ queryKey: workspaceKeys.listing });
  void queryClient.invalidateQueries({ queryKey: workspaceKeys.listingPages });
}
