// The organisation's users for mention and member pickers. When the list cannot be read, the
// people of the direct conversations stand in, so the pickers are never empty for no reason.
import { useQuery } from "@tanstack/react-query";
import { useMemo } from "react";
import { useEnterpriseContext } from "../../../core/organisation/EnterpriseProvider";
import { enterpriseUserKeys } from "../api/keys";
import { fetchEnterpriseUsers } from "../api/requests";
import type { EnterpriseUser } from "../api/types";
import { useChatContext } from "./ChatProvider";

export function useEnterpriseUsers(): EnterpriseUser[] {
  const { enterprise } = useEnterpriseContext();
  const { chats } = useChatContext();
  const enterpriseId = enterprise?.id ?? null;
  const query = useQuery({
    queryKey: enterpriseUserKeys.of(enterpriseId ?? ""),
    queryFn: () => fetchEnterpriseUsers(enterpriseId!),
    enabled: enterpriseId !== null,
    staleTime: 60_000,
    retry: false,
  });
  return useMemo(() => {
    if (query.data && query.data.length > 0) return query.data;
    const seen = new Map<number, EnterpriseUser>();
    for (const chat of chats.values()) {
      for (const participant of chat.participants ?? []) {
        if (!participant?.user || seen.has(participant.user.id)) continue;
        const { id, name, email, photo } = participant.user;
        seen.set(id, { id, name, email, photo });
      }
    }
    return [...seen.values()];
  }, [query.data, chats]);
}
