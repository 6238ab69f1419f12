// The user's role in an organisation, cached for the life of the window.
import { useQuery } from "@tanstack/react-query";
import { useEffect } from "react";
import { roleKeys } from "../query/keys";
import { writeJson } from "../storage";
import { fetchRole } from "./api";
import { useAuth } from "./AuthProvider";
import { roleFlags, type RoleFlags } from "./roles";
import type { Role } from "./types";

export function useRoleQuery(enterpriseId: string | number | null | undefined) {
  const id = enterpriseId === null || enterpriseId === undefined ? "" : String(enterpriseId);
  const { setRole } = useAuth();
  const query = useQuery({
    queryKey: roleKeys.of(id),
    queryFn: async (): Promise<Role> => {
      const role = await fetchRole(id);
      writeJson("session", "role", role);
      return role;
    },
    enabled: /^\d+$/.test(id),
    staleTime: Infinity,
    refetchInterval: false,
    refetchOnWindowFocus: false,
  });
  // The session's role follows the organisation being worked in.
  const { data, isSuccess } = query;
  useEffect(() => {
    if (isSuccess) setRole(data ?? null);
  }, [isSuccess, data, setRole]);
  return query;
}

/** Role flags in an organisation; `ownerId` is the organisation's `user_id`. */
export function useRoleFlags(
  enterpriseId: string | number | null | undefined,
  ownerId?: number | null,
): RoleFlags & { isLoading: boolean; isFetched: boolean } {
  const { user } = useAuth();
  const query = useRoleQuery(enterpriseId);
  return {
    ...roleFlags(query.data ?? null, user?.id ?? null, ownerId ?? null),
    isLoading: query.isLoading,
    isFetched: query.isFetched,
  };
}
