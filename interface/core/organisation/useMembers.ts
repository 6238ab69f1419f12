// The organisation's member lists through the Query cache, for the current organisation unless
// another is named.
import { useQuery } from "@tanstack/react-query";
import { enterpriseMemberKeys, enterpriseUserKeys } from "../query/keys";
import { useEnterpriseContext } from "./EnterpriseProvider";
import { fetchEnterpriseUsers, fetchOrganisationMembers } from "./members";

function useEnterpriseId(named?: number | null): number | null {
  const { enterprise } = useEnterpriseContext();
  return named === undefined ? (enterprise?.id ?? null) : named;
}

/** The members with their roles; fresh for 5 minutes. */
export function useOrganisationMembers(enterpriseId?: number | null) {
  const id = useEnterpriseId(enterpriseId);
  return useQuery({
    queryKey: enterpriseMemberKeys.of(id ?? ""),
    queryFn: () => fetchOrganisationMembers(id as number),
    enabled: id !== null,
    staleTime: 5 * 60_000,
  });
}

/** The users the pickers offer; fresh for 60 seconds. */
export function useEnterpriseUsers(enterpriseId?: number | null) {
  const id = useEnterpriseId(enterpriseId);
  return useQuery({
    queryKey: enterpriseUserKeys.of(id ?? ""),
    queryFn: () => fetchEnterpriseUsers(id as number),
    enabled: id !== null,
    staleTime: 60_000,
  });
}
