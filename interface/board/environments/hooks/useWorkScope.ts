// Who is working where: the signed-in user, the current organisation and what the role allows.
import { useAuth } from "../../../core/session/AuthProvider";
import { useEnterpriseContext } from "../../../core/organisation/EnterpriseProvider";
import { useEnterpriseRole } from "../../../core/organisation/useEnterpriseRole";

export function useWorkScope() {
  const { user, role } = useAuth();
  const { enterprise } = useEnterpriseContext();
  const enterpriseRole = useEnterpriseRole();
  return {
    userId: user?.id ?? null,
    enterpriseId: enterprise?.id ?? null,
    enterpriseUuid: enterprise?.uuid ?? "",
    sessionRole: role,
    /** Folders and environments may be created, changed and deleted (not a plain member). */
    canManageStructure: enterpriseRole.can.manageStructure,
  };
}
