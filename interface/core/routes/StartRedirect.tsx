// The page at "/" and "/c": picks the organisation to open and goes there.
import { describe, log } from "../logging";
import { useEffect, useState } from "react";
import { useNavigate, useSearchParams } from "react-router";
import { isServiceError } from "../api/errors";
import { useAuth } from "../session/AuthProvider";
import { fetchLastEnterprise } from "../session/api";
import { notify } from "../shell/toast";
import { LoadingScreen } from "../shell/LoadingScreen";
import { StartUnreachable } from "./StartUnreachable";
import { fetchEnterprise, fetchUserEnterprises } from "../organisation/api";
import { useEnterpriseContext } from "../organisation/EnterpriseProvider";
import type { Enterprise } from "../organisation/types";
import type { EnterpriseRef } from "../session/types";
import { readObject, removeKey, writeJson } from "../storage";

/** The invited organisation of the last-enterprise answer may come without its id. */
export type Target = { path: string; enterprise?: Enterprise | EnterpriseRef };

const sleep = (ms: number) => new Promise((resolve) => setTimeout(resolve, ms));

export async function chooseTarget(userId: number): Promise<Target> {
  const stored = readObject<{ uuid?: unknown }>("session", "selectedEnterprise")?.uuid;
  if (typeof stored === "string" && stored !== "") {
    try {
      const enterprise = await fetchEnterprise(stored);
      return { path: `/c/${enterprise.uuid}`, enterprise };
    } catch (failure) {
      // Only the service's refusal says the choice is gone: with no reply, or a busy service,
      // the choice is kept for the page's "try again".
      if (isServiceError(failure) && failure.status >= 500) throw failure;
      removeKey("session", "selectedEnterprise");
    }
  }

  const last = await fetchLastEnterprise();
  if (last.invite_accepted && last.invited_enterprise?.uuid) {
    notify.success("Convite aceito com sucesso!");
    return { path: `/c/${last.invited_enterprise.uuid}/`, enterprise: last.invited_enterprise };
  }

  let list: Enterprise[] | null = null;
  // A 404 for the list means the user has no organisation yet, not a fault.
  const userEnterprises = async () =>
    (list ??= await fetchUserEnterprises(userId).catch((failure: unknown) => {
      if (isServiceError(failure) && failure.status === 404) return [];
      throw failure;
    }));

  let found: Enterprise | undefined;
  if (last.uuid) {
    found = await fetchEnterprise(last.uuid).catch(() => undefined);
  } else if (last.id !== null) {
    found = (await userEnterprises()).find((e) => Number(e.id) === last.id);
  }
  if (!found) {
    const all = await userEnterprises();
    found = all.find((e) => e.default === true) ?? all[0];
  }
  return found ? { path: `/c/${found.uuid}`, enterprise: found } : { path: "/onboarding" };
}

export default function StartRedirect() {
  const { isAuthenticated, user, logoutContext } = useAuth();
  const { applyEnterpriseState } = useEnterpriseContext();
  const navigate = useNavigate();
  const [params] = useSearchParams();
  const [redirecting, setRedirecting] = useState(false);
  const [unreachable, setUnreachable] = useState(false);
  const [attempt, setAttempt] = useState(0);
  const holdMs = Number(params.get("debugLoadingMs"));
  const userId = user?.id;

  useEffect(() => {
    if (!isAuthenticated || userId === undefined) {
      navigate("/login", { replace: true });
      return;
    }
    let cancelled = false;
    const started = Date.now();
    const go = async (target: Target) => {
      if (cancelled) return;
      // Made current here so the organisation's frame need not ask for it again.
      if (target.enterprise && typeof target.enterprise.id === "number") {
        applyEnterpriseState(target.enterprise as Enterprise);
      } else if (target.enterprise) {
        writeJson("session", "selectedEnterprise", target.enterprise);
      }
      setRedirecting(true);
      const remaining =
        Number.isFinite(holdMs) && holdMs > 0 ? holdMs - (Date.now() - started) : 0;
      if (remaining > 0) await sleep(remaining);
      if (!cancelled) navigate(target.path, { replace: true });
    };
    chooseTarget(userId)
      .then(go, (failure: unknown) => {
        log("error", `[StartRedirect] could not choose an organisation: ${describe(failure)}`);
        // Only a 401 ends the session, and the service client has ended it already. A request
        // that got no answer (the service unreachable, a refusal by the web view) or a busy
        // service says nothing about the session: the user stays signed in and tries again.
        if (!cancelled) setUnreachable(true);
      })
      .catch((failure: unknown) =>
        log("error", `[StartRedirect] could not open the organisation: ${describe(failure)}`),
      );
    return () => {
      cancelled = true;
    };
  }, [isAuthenticated, userId, holdMs, attempt, navigate, applyEnterpriseState]);

  if (unreachable) {
    return (
      <StartUnreachable
        onRetry={() => {
          setUnreachable(false);
          setAttempt((n) => n + 1);
        }}
        onSignOut={logoutContext}
      />
    );
  }
  return <LoadingScreen text={redirecting ? "Redirecionando..." : undefined} />;
}
