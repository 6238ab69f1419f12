// Who is working where: the signed-in user, the current organisation and what the role allows.
import { useAuth } from "../../../core/session/AuthProvider";
import { useOptionalEnterpriseContext } from "../../../org/enterprise/EnterpriseProvider";
import { useEnterpriseRole } from "../../../org/enterprise/useEnterpriseRole";

export function useWorkScope() {
  const { user, role } = useAuth();
  const organisation = useOptionalEnterpriseContext();
  const enterprise = organisation?.enterprise ?? null;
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
