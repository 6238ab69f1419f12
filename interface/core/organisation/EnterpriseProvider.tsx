// The current organisation: which one the user works in, how it is remembered (session storage
// "selectedEnterprise"), refreshed, reported to the service and switched, and the one way the
// window leaves it when the user loses access (the presence report's refusal and the member
// channel's removal alike).
import { useQueryClient, type QueryClient } from "@tanstack/react-query";
import {
  createContext,
  useCallback,
  useContext,
  useEffect,
  useMemo,
  useRef,
  useState,
  type ReactNode,
} from "react";
import { useLocation } from "react-router";
import { describe, log } from "../logging";
import { folderKeys, membershipKeys, onboardingStatusKeys, roleKeys } from "../query/keys";
import { useAuth } from "../session/AuthProvider";
import { onSignOut } from "../session/signOutHooks";
import { useDialog } from "../shell/DialogProvider";
import { readObject, removeKey, writeJson } from "../storage";
import { ACCESS_REMOVED_DIALOG, AccessRemovedDialog } from "./AccessRemovedDialog";
import { accessLossTarget, type AccessLoss } from "./accessLoss";
import { fetchEnterprise } from "./api";
import { forgetEnvironment } from "./environmentReset";
import type { Enterprise, MembershipEntry } from "./types";
import { usePresenceReport } from "./usePresenceReport";

export const MANUAL_SWITCH_MS = 10_000;

export interface EnterpriseContextValue {
  enterprise: Enterprise | null;
  isEnterpriseLoading: boolean;
  setIsEnterpriseLoading: (loading: boolean) => void;
  isManualEnterpriseSwitching: boolean;
  beginManualEnterpriseSwitch: (enterpriseId: number) => void;
  handleEnterpriseChange: (enterprise: Enterprise | null) => Promise<void>;
  refreshEnterprise: () => Promise<void>;
  setEnterprise: (enterprise: Enterprise | null) => void;
  applyEnterpriseState: (enterprise: Enterprise) => void;
  updateEnterpriseContext: (fields: Partial<Enterprise>) => void;
  /**
   * The user lost access to the current organisation: the suggested one (or none) becomes
   * current and the access-removed dialog leads away. Only the first call counts.
   */
  loseAccess: (loss: AccessLoss) => void;
  /** The access-removed dialog is leading the user away: nothing may resolve or navigate. */
  isAccessLossPending: boolean;
}

const EnterpriseContext = createContext<EnterpriseContextValue | null>(null);

function storedEnterprise(): Enterprise | null {
  const stored = readObject<Enterprise>("session", "selectedEnterprise");
  return stored && typeof stored.uuid === "string" ? stored : null;
}

function invalidateScoped(queryClient: QueryClient, id: number | string) {
  void queryClient.invalidateQueries({ queryKey: folderKeys.of(id) });
  void queryClient.invalidateQueries({ queryKey: roleKeys.of(id) });
}

/** Membership lists hold the organisation under `enterprise`; patch the matching entries. */
function patchMemberships(queryClient: QueryClient, id: number, fields: Partial<Enterprise>) {
  queryClient.setQueriesData<MembershipEntry[]>(
    { queryKey: membershipKeys.all },
    (list) =>
      Array.isArray(list)
        ? list.map((entry) =>
            entry.enterprise?.id === id || entry.enterprise_id === id
              ? { ...entry, enterprise: { ...(entry.enterprise as Enterprise), ...fields } }
              : entry,
          )
        : list,
  );
}

export function EnterpriseProvider({ children }: { children: ReactNode }) {
  const queryClient = useQueryClient();
  const { isAuthenticated } = useAuth();
  const { openDialog } = useDialog();
  const { pathname } = useLocation();
  const [enterprise, setEnterpriseState] = useState<Enterprise | null>(storedEnterprise);
  const [isEnterpriseLoading, setIsEnterpriseLoading] = useState(false);
  const [isManualEnterpriseSwitching, setManualSwitching] = useState(false);
  const current = useRef(enterprise);
  current.current = enterprise;
  const switchTimer = useRef<ReturnType<typeof setTimeout> | null>(null);
  const accessLossPending = useRef(false);
  const [isAccessLossPending, setAccessLossPending] = useState(false);

  const setEnterprise = useCallback((next: Enterprise | null) => {
    current.current = next;
    setEnterpriseState(next);
    if (next) writeJson("session", "selectedEnterprise", next);
    else removeKey("session", "selectedEnterprise");
  }, []);

  const applyEnterpriseState = useCallback(
    (next: Enterprise) => {
      const previousId = current.current?.id;
      setEnterprise(next);
      if (previousId !== next.id) invalidateScoped(queryClient, next.id);
    },
    [queryClient, setEnterprise],
  );

  const clearEnterprise = useCallback(() => {
    setEnterprise(null);
    forgetEnvironment();
  }, [setEnterprise]);

  const handleEnterpriseChange = useCallback(
    async (next: Enterprise | null) => {
      if (!next) {
        clearEnterprise();
        return;
      }
      if (current.current?.id !== next.id) {
        setEnterprise(next);
        forgetEnvironment();
      }
      try {
        const fresh = await fetchEnterprise(next.uuid);
        // A later change wins over this late answer.
        if (current.current?.uuid !== fresh.uuid) return;
        setEnterprise(fresh);
        invalidateScoped(queryClient, fresh.id);
        void queryClient.invalidateQueries({ queryKey: onboardingStatusKeys.all });
      } catch (failure) {
        log("error", `[EnterpriseProvider] could not load ${next.uuid}: ${describe(failure)}`);
      }
    },
    [clearEnterprise, queryClient, setEnterprise],
  );

  const refreshEnterprise = useCallback(async () => {
    const uuid = current.current?.uuid;
    if (!uuid) return;
    try {
      const fresh = await fetchEnterprise(uuid, { bustCache: true });
      if (current.current?.uuid === fresh.uuid) setEnterprise(fresh);
    } catch (failure) {
      log("error", `[EnterpriseProvider] refresh failed: ${describe(failure)}`);
    }
  }, [setEnterprise]);

  const updateEnterpriseContext = useCallback(
    (fields: Partial<Enterprise>) => {
      const base = current.current;
      if (!base) return;
      setEnterprise({ ...base, ...fields });
      patchMemberships(queryClient, base.id, fields);
    },
    [queryClient, setEnterprise],
  );

  const beginManualEnterpriseSwitch = useCallback((enterpriseId: number) => {
    log("info", `[EnterpriseProvider] switching to ${enterpriseId}`);
    setManualSwitching(true);
    if (switchTimer.current) clearTimeout(switchTimer.current);
    switchTimer.current = setTimeout(() => setManualSwitching(false), MANUAL_SWITCH_MS);
  }, []);

  useEffect(
    () => () => {
      if (switchTimer.current) clearTimeout(switchTimer.current);
    },
    [],
  );

  // Signing out forgets the organisation.
  useEffect(
    () =>
      onSignOut(() => {
        current.current = null;
        setEnterpriseState(null);
        accessLossPending.current = false;
        setAccessLossPending(false);
      }),
    [],
  );

  const loseAccess = useCallback(
    ({ suggested }: AccessLoss) => {
      if (accessLossPending.current) return;
      accessLossPending.current = true;
      setAccessLossPending(true);
      const target = accessLossTarget(suggested, window.location.pathname);
      if (suggested) applyEnterpriseState(suggested);
      else setEnterprise(null);
      forgetEnvironment();
      openDialog({
        id: ACCESS_REMOVED_DIALOG,
        blocking: true,
        content: <AccessRemovedDialog target={target} />,
      });
    },
    [applyEnterpriseState, setEnterprise, openDialog],
  );
  const stopped = useCallback(() => accessLossPending.current, []);

  // The route names the organisation being opened; until it is current, it is loading.
  const routeUuid = /^\/c\/([^/]+)/.exec(pathname)?.[1] ?? null;
  const loading = isEnterpriseLoading || (routeUuid !== null && routeUuid !== enterprise?.uuid);

  usePresenceReport({
    active: isAuthenticated && !loading,
    enterprise,
    onAccessLost: loseAccess,
    stopped,
  });

  const value = useMemo<EnterpriseContextValue>(
    () => ({
      enterprise,
      isEnterpriseLoading: loading,
      setIsEnterpriseLoading,
      isManualEnterpriseSwitching,
      beginManualEnterpriseSwitch,
      handleEnterpriseChange,
      refreshEnterprise,
      setEnterprise,
      applyEnterpriseState,
      updateEnterpriseContext,
      loseAccess,
      isAccessLossPending,
    }),
    [
      loseAccess,
      isAccessLossPending,
      enterprise,
      loading,
      isManualEnterpriseSwitching,
      beginManualEnterpriseSwitch,
      handleEnterpriseChange,
      refreshEnterprise,
      setEnterprise,
      applyEnterpriseState,
      updateEnterpriseContext,
    ],
  );

  return <EnterpriseContext.Provider value={value}>{children}</EnterpriseContext.Provider>;
}

export function useEnterpriseContext(): EnterpriseContextValue {
  const value = useContext(EnterpriseContext);
  if (!value) throw new Error("useEnterpriseContext deve ser usado dentro de EnterpriseProvider");
  return value;
}
