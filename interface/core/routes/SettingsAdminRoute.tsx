// Keeps plain members out of the organisation settings area. The role is asked again each time
// the area is entered or the organisation changes, so a demotion takes effect at once. It fails
// closed: a role that could not be looked up refuses the area like a member's (unless the
// organisation's record says the user owns it).
import { useQueryClient } from "@tanstack/react-query";
import { useEffect, useState, type ReactNode } from "react";
import { useTranslation } from "react-i18next";
import { useLocation, useNavigate } from "react-router";
import { useEnterpriseContext } from "../organisation/EnterpriseProvider";
import { roleKeys } from "../query/keys";
import { useAuth } from "../session/AuthProvider";
import { roleFlags } from "../session/roles";
import { useRoleQuery } from "../session/useRole";
import { notify } from "../shell/toast";

export function SettingsAdminRoute({ children }: { children: ReactNode }) {
  const { t } = useTranslation();
  const { user } = useAuth();
  const { enterprise } = useEnterpriseContext();
  const queryClient = useQueryClient();
  const navigate = useNavigate();
  const { pathname } = useLocation();
  const enterpriseId = enterprise?.id ?? null;
  const role = useRoleQuery(enterpriseId);
  const [freshFor, setFreshFor] = useState<number | null>(null);

  useEffect(() => {
    if (enterpriseId === null) return;
    let cancelled = false;
    void queryClient.invalidateQueries({ queryKey: roleKeys.of(enterpriseId) }).finally(() => {
      if (!cancelled) setFreshFor(enterpriseId);
    });
    return () => {
      cancelled = true;
    };
  }, [enterpriseId, queryClient]);

  const settled = enterpriseId !== null && freshFor === enterpriseId && !role.isFetching;
  const flags = roleFlags(role.data ?? null, user?.id ?? null, enterprise?.user_id ?? null);
  const unknown = role.isError || flags.roleName === null;
  const refused = settled && !flags.isOwner && (flags.isMember || unknown);
  const uuid = enterprise?.uuid;

  useEffect(() => {
    if (!refused || !uuid) return;
    // One toast per organisation and path, however often this renders.
    notify.error(t("you_dont_have_permission"), { id: `no-permission:${uuid}:${pathname}` });
    navigate(`/c/${uuid}`, { replace: true });
  }, [refused, uuid, pathname, navigate, t]);

  if (!settled || refused) return null;
  return <>{children}</>;
}
