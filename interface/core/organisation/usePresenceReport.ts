// Tells the service which organisation the user works in: on every change of it, when the window
// becomes visible again, and as a keep-alive request when the page goes away. The service's
// refusal means the user lost access there.
import { useEffect, useRef } from "react";
import { useLocation } from "react-router";
import { config } from "../config";
import { isServiceError } from "../api/errors";
import { describe, log } from "../logging";
import { readText } from "../storage";
import { suggestedEnterprise, type AccessLoss } from "./accessLoss";
import { checkPresence, reportPresence, type PresenceRefusal, type PresenceSource } from "./api";
import { PresenceThrottle } from "./presenceThrottle";
import type { Enterprise } from "./types";

function suggestedFrom(failure: unknown): Enterprise | null {
  return suggestedEnterprise((failure as Partial<PresenceRefusal>).suggested_enterprise);
}

function sendKeepAlive(uuid: string): boolean {
  if (typeof fetch !== "function") return false;
  const token = readText("local", "token");
  try {
    void fetch(`${config.apiBaseUrl}/users/last-enterprise`, {
      method: "POST",
      keepalive: true,
      credentials: "include",
      headers: {
        "Content-Type": "application/json",
        ...(token ? { Authorization: `Bearer ${token}` } : {}),
      },
      body: JSON.stringify({ enterprise_uuid: uuid, source: "pagehide" }),
    }).catch(() => {});
    return true;
  } catch {
    return false;
  }
}

export function usePresenceReport(options: {
  active: boolean;
  enterprise: Enterprise | null;
  onAccessLost: (loss: AccessLoss) => void;
  /** Set once an access-loss redirect is pending: nothing more is reported. */
  stopped: () => boolean;
}) {
  const { active, enterprise, onAccessLost, stopped } = options;
  const { pathname } = useLocation();
  const throttle = useRef(new PresenceThrottle());
  const latest = useRef(options);
  latest.current = options;
  const onboarding = pathname.startsWith("/onboarding");
  const uuid = active && !onboarding ? (enterprise?.uuid ?? null) : null;

  useEffect(() => {
    if (!uuid) return;
    const report = async (source: PresenceSource) => {
      if (latest.current.stopped() || !throttle.current.admit(uuid, Date.now())) return;
      try {
        await reportPresence(uuid, source);
      } catch (failure) {
        if (isServiceError(failure) && failure.status === 403 && !latest.current.stopped()) {
          latest.current.onAccessLost({ suggested: suggestedFrom(failure) });
        }
        return;
      }
      if (source !== "route") return;
      try {
        await checkPresence(uuid);
      } catch (failure) {
        if (isServiceError(failure) && failure.status === 404 && !latest.current.stopped()) {
          latest.current.onAccessLost({ suggested: null });
        }
      }
    };
    report("route").catch((failure: unknown) =>
      log("error", `[presence] report failed: ${describe(failure)}`),
    );

    const onVisible = () => {
      if (document.visibilityState === "visible") void report("visible");
    };
    const onPageHide = () => {
      if (stopped() || !throttle.current.admit(uuid, Date.now())) return;
      if (!sendKeepAlive(uuid)) void reportPresence(uuid, "pagehide").catch(() => {});
    };
    document.addEventListener("visibilitychange", onVisible);
    window.addEventListener("pagehide", onPageHide);
    return () => {
      document.removeEventListener("visibilitychange", onVisible);
      window.removeEventListener("pagehide", onPageHide);
    };
  }, [uuid, onAccessLost, stopped]);
}
