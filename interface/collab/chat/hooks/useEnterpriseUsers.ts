// The organisation's users for the mention and member pickers, as the chat shows them (GET
// `/enterprise/{enterpriseId}/users`, read by the core).
import { useMemo } from "react";
import { useEnterpriseUsers as useOrganisationUsers } from "../../../core/organisation/useMembers";
import type { EnterpriseUser } from "../api/types";

const NONE: EnterpriseUser[] = [];

export function useEnterpriseUsers(): EnterpriseUser[] {
  const { data } = useOrganisationUsers();
  return useMemo(
    () =>
      data
        ? data.map((user) => ({
            id: user.id,
            name: user.name ?? "",
            email: user.email ?? null,
            photo: user.photo ?? user.profile_photo_path ?? null,
            color_icon_enterprise: user.color_icon_enterprise ?? null,
          }))
        : NONE,
    [data],
  );
}
