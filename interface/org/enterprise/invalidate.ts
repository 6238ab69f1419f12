import type { QueryClient } from "@tanstack/react-query";
import { enterpriseKeys } from "./keys";

/** After a create, delete or restore every list of organisations is out of date. */
export function invalidateEnterpriseLists(queryClient: QueryClient): void {
  void queryClient.invalidateQueries({ queryKey: enterpriseKeys.allMemberships });
  void queryClient.invalidateQueries({ queryKey: enterpriseKeys.listing });
  void queryClient.invalidateQueries({ queryKey: enterpriseKeys.listingPages });
}
