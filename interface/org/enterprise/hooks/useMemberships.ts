import { useQuery } from "@tanstack/react-query";
import { fetchMemberships } from "../api/requests";
import { membershipKeys } from "../api/keys";

export function useMemberships(userId: number | null | undefined) {
  return useQuery({
    queryKey: membershipKeys.of(userId ?? ""),
    queryFn: () => fetchMemberships(userId as number),
    enabled: typeof userId === "number",
    staleTime: 5 * 60_000,
    gcTime: 10 * 60_000,
  });
}
