// The frame of "/c/:enterprise_id": makes the organisation of the route current, or, when the
// user may not open it, falls back to one they may (with a notice) or leaves.
import { useEffect, useRef, type ReactNode } from "react";
import { useTranslation } from "react-i18next";
import { useLocation, useNavigate, useParams } from "react-router";
import { isServiceError } from "../api/errors";
import { describe, log } from "../logging";
import { useAuth } from "../session/AuthProvider";
import { fetchLastEnterprise } from "../session/api";
import { useDialog } from "../shell/DialogProvider";
import { UnavailableNotice } from "../shell/UnavailableNotice";
import { LoadingScreen } from "../shell/LoadingScreen";
import { notify } from "../shell/toast";
import { readObject } from "../storage";
import { fetchEnterprise } from "../organisation/api";
import { useEnterpriseContext } from "../organisation/EnterpriseProvider";
import {
  FALLBACK_STATUSES,
  fallbackCandidates,
  pathWithEnterprise,
} from "../organisation/enterprisePaths";
import type { Enterprise } from "../organisation/types";

async function firstThatAnswers(candidates: string[]): Promise<Enterprise | null> {
  for (const uuid of candidates) {
    try {
      // Each candidate is asked about in its own scope.
      return await fetchEnterprise(uuid, { headers: { "X-Enterprise-Id": uuid } });
    } catch {
      // Try the next one.
    }
  }
  return null;
}

export function EnterpriseRoute({ children }: { children: ReactNode }) {
  const { t } = useTranslation();
  const { enterprise_id: routeUuid } = useParams();
  const { isAuthenticated } = useAuth();
  const { enterprise, applyEnterpriseState, setEnterprise, isAccessLossPending } =
    useEnterpriseContext();
  const { openDialog, closeDialog } = useDialog();
  const navigate = useNavigate();
  const { pathname } = useLocation();
  const path = useRef(pathname);
  path.current = pathname;
  const ready = isAuthenticated && !!routeUuid && enterprise?.uuid === routeUuid;

  useEffect(() => {
    // While the access-removed dialog leads the user away, the route is not resolved again.
    if (!isAuthenticated || !routeUuid || ready || isAccessLossPending) return;
    let cancelled = false;
    const resolve = async () => {
      try {
        const found = await fetchEnterprise(routeUuid, { bustCache: true });
        if (!cancelled) applyEnterpriseState(found);
        return;
      } catch (failure) {
        if (cancelled) return;
        const status = isServiceError(failure) ? failure.status : 0;
        log("info", `[EnterpriseRoute] ${routeUuid} refused: ${describe(failure)}`);
        if (!FALLBACK_STATUSES.has(status)) {
          navigate("/", { replace: true });
          return;
        }
        const stored = readObject<{ uuid?: unknown }>("session", "selectedEnterprise")?.uuid;
        const last = (await fetchLastEnterprise()).uuid;
        if (cancelled) return;
        const candidates = fallbackCandidates(
          status,
          routeUuid,
          typeof stored === "string" ? stored : null,
          last,
        );
        const fallback = await firstThatAnswers(candidates);
        if (cancelled) return;
        const notFound = status === 404 || status === 422;
        if (notFound) {
          notify.error(t("invalid_enterprise_url_unavailable"), { id: "enterprise-unavailable" });
        }
        if (fallback) {
          const target = pathWithEnterprise(path.current, fallback.uuid);
          applyEnterpriseState(fallback);
          openDialog({
            id: "enterprise-unavailable",
            content: (
              <UnavailableNotice
                testId="enterprise-unavailable"
                onBack={() => closeDialog(() => navigate(target, { replace: true }))}
              />
            ),
          });
          navigate(target, { replace: true });
        } else {
          setEnterprise(null);
          navigate(notFound ? "/onboarding" : "/", { replace: true });
        }
      }
    };
    void resolve();
    return () => {
      cancelled = true;
    };
  }, [
    isAuthenticated,
    routeUuid,
    ready,
    isAccessLossPending,
    t,
    applyEnterpriseState,
    setEnterprise,
    navigate,
    openDialog,
    closeDialog,
  ]);

  if (!ready) return <LoadingScreen />;
  return <>{children}</>;
}
