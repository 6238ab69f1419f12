// The user's role in the current organisation, as flags and as what it allows.
import { useRoleFlags } from "../session/useRole";
import { capabilitiesOf, type Capabilities } from "./capabilities";
import { useEnterpriseContext } from "./EnterpriseProvider";

export function useEnterpriseRole() {
  const { enterprise } = useEnterpriseContext();
  const flags = useRoleFlags(enterprise?.id ?? null, enterprise?.user_id ?? null);
  const known = flags.isFetched && flags.roleName !== null;
  const can: Capabilities = capabilitiesOf(flags, known);
  return { ...flags, known, can };
}
