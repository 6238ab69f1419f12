// The accept and refuse buttons of an invitation row, offered while its invitation is pending.
import { useCallback } from "react";
import type { NotificationRecord } from "../api/types";
import { isInvitation } from "../logic/display";
import { pendingInviteOf } from "../logic/invites";
import type { useInvitations } from "./useInvitations";
import type { InvitationAnswer } from "../components/NotificationRow";

export function useInvitationAnswer(invitations: ReturnType<typeof useInvitations>) {
  const { invites, accept, accepting, refuse } = invitations;
  return useCallback(
    (n: NotificationRecord): InvitationAnswer | undefined => {
      if (!isInvitation(n)) return undefined;
      const enterpriseId = pendingInviteOf(n.context, invites)?.enterprise_id;
      if (enterpriseId === undefined) return undefined;
      return {
        onAccept: () => accept(enterpriseId),
        onRefuse: refuse,
        busy: accepting === enterpriseId,
      };
    },
    [invites, accept, accepting, refuse],
  );
}
