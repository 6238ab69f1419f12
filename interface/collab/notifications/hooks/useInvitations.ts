// The invitations addressed to the signed-in user and what the user does with them: accepting
// joins the organisation (the organisation list and the invitations refresh); refusing has no
// request on the service, so it only says so.
import { useMutation, useQuery, useQueryClient } from "@tanstack/react-query";
import { useTranslation } from "react-i18next";
import { inviteKeys, membershipKeys } from "../../../core/query/keys";
import { useAuth } from "../../../core/session/AuthProvider";
import { notify } from "../../../core/shell/toast";
import { notificationKeys } from "../api/keys";
import { acceptInvite, fetchInvites } from "../api/requests";
import type { PendingInvite } from "../logic/invites";

export const REFUSE_UNAVAILABLE = "Erro ao rejeitar convite";

export function useInvitations() {
  const { t } = useTranslation();
  const { user } = useAuth();
  const userId = user?.id ?? 0;
  const queryClient = useQueryClient();
  const list = useQuery({
    queryKey: inviteKeys.of(userId),
    queryFn: () => fetchInvites(userId),
    enabled: userId > 0,
    retry: false,
  });
  const accept = useMutation({
    mutationFn: (enterpriseId: number) => acceptInvite(enterpriseId, userId),
    onSuccess: () => {
      void queryClient.invalidateQueries({ queryKey: inviteKeys.of(userId) });
      void queryClient.invalidateQueries({ queryKey: membershipKeys.all });
      void queryClient.invalidateQueries({ queryKey: notificationKeys.all });
      notify.success(t("invitation_accepted_successfully"));
    },
    onError: () => notify.error(t("error_accepting_invite")),
  });
  return {
    invites: (list.data?.invites ?? []) as PendingInvite[],
    accept: (enterpriseId: number) => accept.mutate(enterpriseId),
    accepting: accept.isPending ? accept.variables : undefined,
    refuse: () => notify.info(REFUSE_UNAVAILABLE),
  };
}
