// Route guards: signed in, e-mail verified, onboarding done.
import { useEffect, useRef, type ReactNode } from "react";
import { Navigate, useLocation, useNavigate, useSearchParams } from "react-router";
import { useEnterpriseContext } from "../organisation/EnterpriseProvider";
import { useAuth } from "../session/AuthProvider";
import { acceptInvite } from "../session/api";
import { notify } from "../shell/toast";
import { readText, writeJson } from "../storage";
import { useOnboardingStatus } from "./onboardingStatus";

// Invitation values of this window: a re-render or remount must not accept one twice. A
// remount while the request is out joins the pending request instead of sending another.
const handledInvites = new Set<string>();
const pendingInvites = new Map<string, ReturnType<typeof acceptInvite>>();

export function RequireAuth({ children }: { children: ReactNode }) {
  const { isAuthenticated, updateUserContext } = useAuth();
  const [params] = useSearchParams();
  const navigate = useNavigate();
  const invite = params.get("invite");
  // The router hands out a new navigate on every path change; the pending acceptance must
  // survive that, so it reads the latest one through a ref.
  const navigateRef = useRef(navigate);
  navigateRef.current = navigate;

  useEffect(() => {
    if (!isAuthenticated || !invite || handledInvites.has(invite)) return;
    let pending = pendingInvites.get(invite);
    if (!pending) {
      pending = acceptInvite(invite);
      pendingInvites.set(invite, pending);
    }
    let cancelled = false;
    const settle = () => {
      pendingInvites.delete(invite);
      handledInvites.add(invite);
    };
    pending
      .then((reply) => {
        if (cancelled) return;
        settle();
        const enterprise = reply?.invited_enterprise;
        if (reply?.success && reply.invite_accepted && enterprise?.uuid) {
          if (reply.user) updateUserContext(reply.user);
          writeJson("session", "selectedEnterprise", enterprise);
          notify.success(`Você entrou na empresa ${enterprise.name ?? ""}!`);
          navigateRef.current(`/c/${enterprise.uuid}/`, { replace: true });
        } else {
          navigateRef.current("/", { replace: true });
        }
      })
      .catch(() => {
        if (cancelled) return;
        settle();
        navigateRef.current("/", { replace: true });
      });
    return () => {
      cancelled = true;
    };
  }, [isAuthenticated, invite, updateUserContext]);

  if (!isAuthenticated) return <Navigate to="/login" replace />;
  return <>{children}</>;
}

export function RequireVerifiedEmail({ children }: { children: ReactNode }) {
  const { user } = useAuth();
  if (user && !user.email_verified_at) return <Navigate to="/verify-email" replace />;
  return <>{children}</>;
}

export function RequireOnboarding({ children }: { children: ReactNode }) {
  const { isAuthenticated } = useAuth();
  const { enterprise, isAccessLossPending } = useEnterpriseContext();
  const { pathname } = useLocation();
  const status = useOnboardingStatus(enterprise?.id ?? null, isAuthenticated);
  const celebrating = readText("session", "onboarding_celebrate") === "true";
  // While the access-removed dialog leads away, only its button navigates.
  const mustOnboard =
    !isAccessLossPending &&
    status.isSuccess &&
    status.data?.is_completed !== true &&
    pathname !== "/manage-enterprises" &&
    !celebrating;
  if (mustOnboard) return <Navigate to="/onboarding" replace />;
  // The onboarding celebration overlay mounts here once onboarding exists.
  return <>{children}</>;
}

export function GuardedByAll({ children }: { children: ReactNode }) {
  return (
    <RequireAuth>
      <RequireVerifiedEmail>
        <RequireOnboarding>{children}</RequireOnboarding>
      </RequireVerifiedEmail>
    </RequireAuth>
  );
}
