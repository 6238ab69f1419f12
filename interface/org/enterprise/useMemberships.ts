import { useQuery } from "@tanstack/react-query";
import { fetchMemberships } from "./api";
import { enterpriseKeys } from "./keys";

export function useMemberships(userId: number | null | undefined) {
  return useQuery({
    queryKey: enterpriseKeys.memberships(userId ?? ""),
    queryFn: () => fetchMemberships(userId as number),
    enabled: typeof userId === "number",
    staleTime: 5 * 60_000,
    gcTime: 10 * 60_000,
  });
}
