// The organisation-level live events of the signed-in window: environment changes on the
// organisation's channel, role changes and removal on the member channel, permission changes on
// the user channel. Mounted once inside the organisation holder.
import { useQueryClient } from "@tanstack/react-query";
import { useEffect, useMemo, useRef } from "react";
import { useAuth } from "../session/AuthProvider";
import { roleKey } from "../session/useRole";
import { useDialog } from "../shell/DialogProvider";
import { useOptionalEnterpriseContext } from "../../org/enterprise/EnterpriseProvider";
import { AccessRemovedDialog } from "../../org/enterprise/AccessRemovedDialog";
import { forgetEnvironment } from "../../org/enterprise/environmentReset";
import type { Enterprise } from "../../org/enterprise/types";
import { liveClient } from "./liveClient";
import { asEventData, withDottedNames, type EventData, type HandlerTable } from "./handlerTable";
import { isRemoval, removalPlan } from "./removal";
import { useEnterpriseUserWS, useEnterpriseWS, useUserWS } from "./useLiveScope";
import { raiseWindowEvent, WINDOW_EVENTS } from "./windowEvents";

const ACCESS_REMOVED_DIALOG = "access-removed";

function numericId(value: unknown): number | null {
  const id = typeof value === "string" && /^\d+$/.test(value) ? Number(value) : value;
  return typeof id === "number" && Number.isInteger(id) && id > 0 ? id : null;
}

export function OrganisationLiveEvents() {
  const queryClient = useQueryClient();
  const { user } = useAuth();
  const organisation = useOptionalEnterpriseContext();
  const { openDialog, activeDialog } = useDialog();
  // The organisation holder's own access-loss check opens the same dialog: one is enough.
  const dialogShown = useRef(false);
  dialogShown.current = activeDialog?.id === ACCESS_REMOVED_DIALOG;
  const enterpriseId = organisation?.enterprise?.id ?? null;
  const userId = user?.id ?? null;
  const removalPending = useRef(false);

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
        void queryClient.invalidateQueries({ queryKey: ["folders", enterpriseId] });
        void queryClient.invalidateQueries({ queryKey: ["environments", enterpriseId] });
        if (environmentId !== null) {
          void queryClient.invalidateQueries({ queryKey: ["environment-members", environmentId] });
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
          if (removalPending.current || dialogShown.current) return;
          if (isRemoval(data)) {
            if (!organisation) return;
            removalPending.current = true;
            const plan = removalPlan(data, window.location.pathname);
            if (plan.suggested) {
              organisation.applyEnterpriseState(plan.suggested as unknown as Enterprise);
              forgetEnvironment();
            } else {
              organisation.setEnterprise(null);
              forgetEnvironment();
            }
            openDialog({
              id: ACCESS_REMOVED_DIALOG,
              content: <AccessRemovedDialog target={plan.target} />,
            });
            return;
          }
          if (enterpriseId === null || data.role === undefined || data.role === null) return;
          queryClient.setQueryData(roleKey(enterpriseId), data.role);
          void queryClient.invalidateQueries({ queryKey: roleKey(enterpriseId), exact: true });
        },
        "environment.model.applied": (data) => {
          if (!data.data || typeof data.data !== "object") return;
          const applied = asEventData(data.data);
          void queryClient.invalidateQueries({ queryKey: ["folders", enterpriseId] });
          void queryClient.invalidateQueries({ queryKey: ["environments", enterpriseId] });
          void queryClient.invalidateQueries({
            queryKey: ["environments.members", applied.environment_id],
          });
          raiseWindowEvent(WINDOW_EVENTS.environmentModelApplied, applied);
        },
      }),
    [queryClient, enterpriseId, organisation, openDialog],
  );

  const userTable = useMemo<HandlerTable>(
    () =>
      withDottedNames({
        "environment.permission.updated": (data) => {
          const environmentId = numericId(data.environment_id);
          if (environmentId === null) return;
          void queryClient.refetchQueries({ queryKey: ["folders"] });
          void queryClient.refetchQueries({ queryKey: ["environments"] });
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
