// The current environment: the one the route names (resolved by uuid), else the one last opened
// in this window (session storage "selectedEnvironment"). It follows live changes of the
// environment and leaves it, with a notice, when the route's environment cannot be opened or
// the user loses access.
import { useQueryClient } from "@tanstack/react-query";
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
import { useTranslation } from "react-i18next";
import { useLocation, useNavigate } from "react-router";
import { isServiceError } from "../api/errors";
import { withDottedNames, type HandlerTable } from "../live/handlerTable";
import { useEnvironmentWS } from "../live/useLiveScope";
import { onWindowEvent, WINDOW_EVENTS } from "../live/windowEvents";
import { describe, log } from "../logging";
import { environmentKeys, environmentMemberKeys, folderKeys } from "../query/keys";
import { useAuth } from "../session/AuthProvider";
import { onSignOut } from "../session/signOutHooks";
import { useDialog } from "../shell/DialogProvider";
import { notify } from "../shell/toast";
import { UnavailableNotice } from "../shell/UnavailableNotice";
import { readObject, removeKey, writeJson } from "../storage";
import { cardEventHandlers } from "../work/cardLiveEvents";
import { canManageEnvironment } from "../work/rights";
import { fieldVisibilityKey } from "../work/fieldVisibility";
import {
  customFieldVisibility,
  NATIVE_VISIBILITY_CHOICES,
  nativeFieldVisibility,
  withFieldVisibility,
} from "../work/fields/fieldModel";
import {
  onVisibilityChanged,
  setEnvironmentFieldVisibility,
} from "../work/fields/visibilityChanges";
import type { Environment } from "../work/types";
import { readId, sameId } from "../work/values";
import { useEnterpriseContext } from "../organisation/EnterpriseProvider";
import { fetchEnvironmentByUuid } from "./api";
import {
  environmentUuidInPath,
  failureReason,
  immediateSwitch,
  mergeEnvironmentUpdate,
  needsResolution,
  redirectKey,
  redirectPlan,
  storedEnvironmentApplies,
  type RedirectReason,
} from "./routeResolution";

const STORAGE_KEY = "selectedEnvironment";
const NOTICE_ID = "environment-unavailable";
const NO_PERMISSION_TOAST = "no_permission_to_access_environment";

export interface EnvironmentContextValue {
  environment: Environment | null;
  /** Makes an environment current (a record in hand first, then the service's copy). */
  handleEnvironmentChange: (environment: Environment) => Promise<void>;
  setEnvironment: (environment: Environment | null) => void;
  refreshEnvironment: () => Promise<void>;
  isRouteEnvironmentResolving: boolean;
  updateFieldVisibility: (field: string, viewOption: string) => Promise<void>;
}

const EnvironmentContext = createContext<EnvironmentContextValue | null>(null);

function storedEnvironment(): Environment | null {
  const stored = readObject<Environment>("session", STORAGE_KEY);
  return stored && typeof stored.uuid === "string" ? stored : null;
}

function initialEnvironment(): Environment | null {
  const stored = storedEnvironment();
  return storedEnvironmentApplies(stored, environmentUuidInPath(window.location.pathname))
    ? stored
    : null;
}

/** The service's copy keeps the breadcrumb of the copy in hand when its folder did not change. */
function withKeptBreadcrumb(fresh: Environment, previous: Environment | null): Environment {
  if (fresh.breadcrumb || !previous?.breadcrumb || previous.uuid !== fresh.uuid) return fresh;
  const sameFolder =
    sameId(previous.folder_id, fresh.folder_id) ||
    (previous.folder_id == null && fresh.folder_id == null);
  return sameFolder ? { ...fresh, breadcrumb: previous.breadcrumb } : fresh;
}

export function EnvironmentProvider({ children }: { children: ReactNode }) {
  const { t } = useTranslation();
  const navigate = useNavigate();
  const { pathname } = useLocation();
  const queryClient = useQueryClient();
  const { user, role } = useAuth();
  const sessionRole = useRef(role);
  sessionRole.current = role;
  const { enterprise } = useEnterpriseContext();
  const { openDialog, closeDialog } = useDialog();
  const [environment, setEnvironmentState] = useState<Environment | null>(initialEnvironment);
  const [resolving, setResolving] = useState(false);
  const current = useRef(environment);
  current.current = environment;
  const routeUuid = environmentUuidInPath(pathname);
  const latestRoute = useRef(routeUuid);
  latestRoute.current = routeUuid;
  const redirected = useRef(new Set<string>());

  const setEnvironment = useCallback((next: Environment | null) => {
    current.current = next;
    setEnvironmentState(next);
    if (next) writeJson("session", STORAGE_KEY, next);
    else removeKey("session", STORAGE_KEY);
  }, []);

  useEffect(() => onSignOut(() => setEnvironment(null)), [setEnvironment]);
  useEffect(
    () => onWindowEvent(WINDOW_EVENTS.clearEnvironment, () => setEnvironment(null)),
    [setEnvironment],
  );
  useEffect(
    () =>
      onWindowEvent<Record<string, unknown> | null>(WINDOW_EVENTS.environmentUpdated, (detail) => {
        if (!detail || typeof detail !== "object") return;
        const merged = mergeEnvironmentUpdate(current.current, detail);
        if (merged) setEnvironment(merged);
      }),
    [setEnvironment],
  );

  const enterpriseUuid = useCallback(
    () => /^\/c\/([^/]+)/.exec(window.location.pathname)?.[1] ?? enterprise?.uuid ?? "",
    [enterprise],
  );

  const leave = useCallback(
    (reason: RedirectReason, environmentUuid: string) => {
      const organisationUuid = enterpriseUuid();
      const key = redirectKey(organisationUuid, environmentUuid, reason);
      // A failed resolution never leaves a half-set environment behind.
      setEnvironment(null);
      if (redirected.current.has(key)) return;
      redirected.current.add(key);
      const plan = redirectPlan(reason, organisationUuid);
      if (plan.toastKey) notify.error(t(plan.toastKey));
      if (plan.showNotice) {
        openDialog({
          id: NOTICE_ID,
          content: (
            <UnavailableNotice
              testId={NOTICE_ID}
              onBack={() => closeDialog(() => navigate(plan.target))}
            />
          ),
        });
      }
      navigate(plan.target, { replace: true });
    },
    [closeDialog, enterpriseUuid, navigate, openDialog, setEnvironment, t],
  );

  // The route names another environment: fetch it; late answers for an old route are ignored.
  useEffect(() => {
    // Once the user is elsewhere, opening the same broken link again is a new attempt.
    if (routeUuid === null) redirected.current.clear();
    if (!needsResolution(current.current, routeUuid)) {
      setResolving(false);
      return;
    }
    if (!user) return;
    let cancelled = false;
    setResolving(true);
    fetchEnvironmentByUuid(routeUuid)
      .then((found) => {
        if (cancelled || latestRoute.current !== routeUuid) return;
        setEnvironment(withKeptBreadcrumb(found, current.current));
      })
      .catch((failure: unknown) => {
        if (cancelled || latestRoute.current !== routeUuid) return;
        log("info", `[EnvironmentProvider] ${routeUuid} refused: ${describe(failure)}`);
        leave(failureReason(isServiceError(failure) ? failure : null), routeUuid);
      })
      .finally(() => {
        if (!cancelled) setResolving(false);
      });
    return () => {
      cancelled = true;
    };
  }, [routeUuid, user, leave, setEnvironment]);

  const refreshEnvironment = useCallback(async () => {
    const uuid = current.current?.uuid;
    if (!uuid) return;
    try {
      const fresh = await fetchEnvironmentByUuid(uuid);
      if (current.current?.uuid === uuid) {
        setEnvironment(withKeptBreadcrumb(fresh, current.current));
      }
    } catch (failure) {
      log("info", `[EnvironmentProvider] refresh of ${uuid} failed: ${describe(failure)}`);
    }
  }, [setEnvironment]);

  const handleEnvironmentChange = useCallback(
    async (next: Environment) => {
      if (next.uuid === current.current?.uuid) return;
      const immediate = immediateSwitch(current.current, next);
      if (immediate) setEnvironment(immediate);
      try {
        const fresh = await fetchEnvironmentByUuid(next.uuid);
        // The user may have moved on to yet another environment meanwhile.
        const now = current.current;
        if (now !== null && now.uuid !== next.uuid && immediate) return;
        setEnvironment(withKeptBreadcrumb(fresh, immediate ?? next));
      } catch (failure) {
        log("info", `[EnvironmentProvider] ${next.uuid} could not be opened: ${describe(failure)}`);
      }
    },
    [setEnvironment],
  );

  // The record changes at once (through `visibility-changed`, below); a refusal puts it back.
  const updateFieldVisibility = useCallback(
    async (fieldSlug: string, viewOption: string) => {
      const open = current.current;
      const next = NATIVE_VISIBILITY_CHOICES.find((choice) => choice.value === viewOption);
      if (!open || !next) return;
      await setEnvironmentFieldVisibility(
        queryClient,
        open,
        fieldVisibilityKey(fieldSlug),
        next.value,
        fieldSlug.startsWith("input_")
          ? customFieldVisibility(readId(fieldSlug.slice("input_".length)) ?? 0, open)
          : nativeFieldVisibility(open, fieldSlug),
      );
    },
    [queryClient],
  );

  useEffect(
    () =>
      onVisibilityChanged((change) => {
        const open = current.current;
        if (open && sameId(open.id, change.environmentId))
          setEnvironment(withFieldVisibility(open, change.key, change.visibility, change.flags));
      }),
    [setEnvironment],
  );

  const environmentId = environment?.id ?? null;
  const enterpriseId = enterprise?.id ?? null;
  const userId = user?.id ?? null;
  const currentUser = useRef(userId);
  currentUser.current = userId;
  const table = useMemo<HandlerTable>(
    () => ({
      ...(environmentId === null
        ? {}
        : cardEventHandlers({
            queryClient,
            environmentId,
            userId: () => currentUser.current,
            seesColumnsWhole: () => canManageEnvironment(current.current, sessionRole.current),
            // Another member changed the fields: the record's visibility entries follow.
            onFieldSettingsChanged: () => void refreshEnvironment(),
          })),
      ...withDottedNames({
        "environment.permission.updated": (data) => {
          const changedId = readId(data.environment_id);
          if (changedId === null) return;
          void queryClient.invalidateQueries({ queryKey: environmentMemberKeys.of(changedId) });
          void queryClient.refetchQueries({ queryKey: folderKeys.all });
          void queryClient.refetchQueries({ queryKey: environmentKeys.all });
          const isCurrent = sameId(current.current?.id, changedId);
          if (data.role_environment === null && isCurrent && sameId(data.user_id, userId)) {
            notify.error(t(NO_PERMISSION_TOAST), { id: NO_PERMISSION_TOAST });
            setEnvironment(null);
            navigate(`/c/${enterpriseUuid()}`);
            return;
          }
          if (isCurrent) void refreshEnvironment();
        },
      }),
    }),
    [
      environmentId,
      queryClient,
      userId,
      t,
      setEnvironment,
      navigate,
      enterpriseUuid,
      refreshEnvironment,
    ],
  );
  useEnvironmentWS(enterpriseId, environmentId, table);

  const value = useMemo<EnvironmentContextValue>(
    () => ({
      environment,
      handleEnvironmentChange,
      setEnvironment,
      refreshEnvironment,
      isRouteEnvironmentResolving: resolving,
      updateFieldVisibility,
    }),
    [
      environment,
      handleEnvironmentChange,
      setEnvironment,
      refreshEnvironment,
      resolving,
      updateFieldVisibility,
    ],
  );
  return <EnvironmentContext.Provider value={value}>{children}</EnvironmentContext.Provider>;
}

export function useEnvironmentContext(): EnvironmentContextValue {
  const value = useContext(EnvironmentContext);
  if (!value) throw new Error("useEnvironmentContext must be used inside EnvironmentProvider");
  return value;
}
