// The user's role in an organisation, cached for the life of the window.
import { useQuery } from "@tanstack/react-query";
import { writeJson } from "../storage";
import { fetchRole } from "./api";
import { useAuth } from "./AuthProvider";
import { roleFlags, type RoleFlags } from "./roles";
import type { Role } from "./types";

export const roleKey = (enterpriseId: string | number) => ["role", String(enterpriseId)] as const;

export function useRoleQuery(enterpriseId: string | number | null | undefined) {
  const id = enterpriseId === null || enterpriseId === undefined ? "" : String(enterpriseId);
  return useQuery({
    queryKey: roleKey(id),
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
