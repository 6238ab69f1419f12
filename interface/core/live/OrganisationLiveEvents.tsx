// The organisation-level live events of the signed-in window: environment changes on the
// organisation's channel, role changes and removal on the member channel, permission changes on
// the user channel. Mounted once inside the organisation holder, whose access-loss path a
// removal takes.
import { useQueryClient } from "@tanstack/react-query";
import { useEffect, useMemo } from "react";
import { isRemoval, suggestedEnterprise } from "../organisation/accessLoss";
import { useEnterpriseContext } from "../organisation/EnterpriseProvider";
import {
  environmentKeys,
  environmentMemberKeys,
  folderKeys,
  roleKeys,
} from "../query/keys";
import { useAuth } from "../session/AuthProvider";
import { liveClient } from "./liveClient";
import { asEventData, withDottedNames, type EventData, type HandlerTable } from "./handlerTable";
import { useEnterpriseUserWS, useEnterpriseWS, useUserWS } from "./useLiveScope";
import { raiseWindowEvent, WINDOW_EVENTS } from "./windowEvents";

function numericId(value: unknown): number | null {
  const id = typeof value === "string" && /^\d+$/.test(value) ? Number(value) : value;
  return typeof id === "number" && Number.isInteger(id) && id > 0 ? id : null;
}

export function OrganisationLiveEvents() {
  const queryClient = useQueryClient();
  const { user } = useAuth();
  const { enterprise, loseAccess, isAccessLossPending } = useEnterpriseContext();
  const enterpriseId = enterprise?.id ?? null;
  const userId = user?.id ?? null;

  // The connection opens as the window starts, before anyone signs in.
  useEffect(() => {
    liveClient();
  }, []);

  const enterpriseTable = useMemo<HandlerTable>(() => {
    const modelCreated = (data: EventData) =>
      raiseWindowEvent(WINDOW_EVENTS.environmentModelCreated, data);
    return {
      "environment.updated": (data) => {
        const environment = asEventData(data.environment);
        const environmentId = numericId(environment.id);
        if (!data.environment || typeof data.environment !== "object") return;
        if (enterpriseId !== null) {
          void queryClient.invalidateQueries({ queryKey: folderKeys.of(enterpriseId) });
          void queryClient.invalidateQueries({ queryKey: environmentKeys.of(enterpriseId) });
        }
        if (environmentId !== null) {
          void queryClient.invalidateQueries({
            queryKey: environmentMemberKeys.of(environmentId),
          });
        }
        raiseWindowEvent(WINDOW_EVENTS.environmentUpdated, environment);
      },
      "environment.model.created": modelCreated,
      ".environment.model.created": modelCreated,
    };
  }, [queryClient, enterpriseId]);

  const memberTable = useMemo<HandlerTable>(
    () =>
      withDottedNames({
        "enterprise.role.updated": (data) => {
          // Once the user is being sent elsewhere, nothing more about this membership matters.
          if (isAccessLossPending) return;
          if (isRemoval(data)) {
            loseAccess({ suggested: suggestedEnterprise(data.suggested_enterprise) });
            return;
          }
          if (enterpriseId === null || data.role === undefined || data.role === null) return;
          queryClient.setQueryData(roleKeys.of(enterpriseId), data.role);
          void queryClient.invalidateQueries({ queryKey: roleKeys.of(enterpriseId), exact: true });
        },
        "environment.model.applied": (data) => {
          if (!data.data || typeof data.data !== "object") return;
          const applied = asEventData(data.data);
          const environmentId = numericId(applied.environment_id);
          if (enterpriseId !== null) {
            void queryClient.invalidateQueries({ queryKey: folderKeys.of(enterpriseId) });
            void queryClient.invalidateQueries({ queryKey: environmentKeys.of(enterpriseId) });
          }
          if (environmentId !== null) {
            void queryClient.invalidateQueries({
              queryKey: environmentMemberKeys.of(environmentId),
            });
          }
          raiseWindowEvent(WINDOW_EVENTS.environmentModelApplied, applied);
        },
      }),
    [queryClient, enterpriseId, loseAccess, isAccessLossPending],
  );

  const userTable = useMemo<HandlerTable>(
    () =>
      withDottedNames({
        "environment.permission.updated": (data) => {
          const environmentId = numericId(data.environment_id);
          if (environmentId === null) return;
          void queryClient.refetchQueries({ queryKey: folderKeys.all });
          void queryClient.refetchQueries({ queryKey: environmentKeys.all });
          raiseWindowEvent(WINDOW_EVENTS.environmentUpdated, { id: environmentId });
        },
      }),
    [queryClient],
  );

  useEnterpriseWS(enterpriseId, enterpriseTable);
  useEnterpriseUserWS(enterpriseId, userId, memberTable);
  useUserWS(userId, userTable);
  return null;
}
