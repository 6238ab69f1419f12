// The invitation link (`/invite/:uuid`, the link the service mails). Signed out it leads to the
// sign-up that keeps the invitation; signed in it accepts and opens the invited organisation.
import "../members.css";
import { useQueryClient } from "@tanstack/react-query";
import { useEffect, useState } from "react";
import { useTranslation } from "react-i18next";
import { useNavigate, useParams } from "react-router";
import { toServiceError } from "../../../core/api/errors";
import { useEnterpriseContext } from "../../../core/organisation/EnterpriseProvider";
import type { Enterprise } from "../../../core/organisation/types";
import { membershipKeys, roleKeys } from "../../../core/query/keys";
import { useAuth } from "../../../core/session/AuthProvider";
import { acceptInviteByUuid, fetchLastEnterprise } from "../../../core/session/api";
import { notify } from "../../../core/shell/toast";
import { usePageTitle } from "../../../core/shell/usePageTitle";
import { removeKey, writeJson } from "../../../core/storage";
import {
  REFERENCE_ATTEMPTS,
  REFERENCE_DELAY_MS,
  acceptStep,
  acceptedByReference,
  linkStep,
  type InvitedEnterprise,
} from "../logic/acceptance";

const wait = (ms: number) => new Promise((resolve) => setTimeout(resolve, ms));

export default function InviteAcceptPage() {
  const { t } = useTranslation();
  usePageTitle(t("invite_processing"));
  const { uuid } = useParams();
  const { isAuthenticated, token } = useAuth();
  const { applyEnterpriseState } = useEnterpriseContext();
  const queryClient = useQueryClient();
  const navigate = useNavigate();
  const [invalid, setInvalid] = useState(false);

  // Accepts when the page opens, and again only when the invitation or the sign-in changes.
  useEffect(() => {
    let cancelled = false;
    const step = linkStep(uuid, isAuthenticated);
    if (step.kind === "invalid") {
      setInvalid(true);
      return undefined;
    }
    if (step.kind === "sign-up") {
      navigate(step.to, { replace: true });
      return undefined;
    }
    const open = (enterprise: InvitedEnterprise) => {
      writeJson("session", "selectedEnterprise", enterprise);
      applyEnterpriseState(enterprise as unknown as Enterprise);
      navigate(`/c/${enterprise.uuid}`, { replace: true });
    };
    const askReference = async () => {
      for (let attempt = 0; attempt < REFERENCE_ATTEMPTS && !cancelled; attempt += 1) {
        if (attempt > 0) await wait(REFERENCE_DELAY_MS);
        const found = acceptedByReference(await fetchLastEnterprise());
        if (found && !cancelled) {
          open(found);
          return;
        }
      }
      if (!cancelled) window.location.assign("/");
    };
    const accept = async () => {
      // The invitation names its own organisation: nothing of the current one goes along.
      removeKey("session", "selectedEnterprise");
      removeKey("session", "selectedEnvironment");
      let outcome: { reply: unknown } | { error: ReturnType<typeof toServiceError> };
      try {
        outcome = { reply: await acceptInviteByUuid(uuid ?? "") };
      } catch (caught) {
        outcome = { error: toServiceError(caught) };
      }
      if (cancelled) return;
      const next = acceptStep(outcome);
      if (next.kind === "fail") {
        notify.error(next.message);
        navigate(next.to, { replace: true });
        return;
      }
      void queryClient.invalidateQueries({ queryKey: membershipKeys.all });
      void queryClient.invalidateQueries({ queryKey: roleKeys.all });
      if (next.kind === "open" || next.toast) notify.success(t("invitation_accepted_successfully"));
      if (next.kind === "open") open(next.enterprise);
      else await askReference();
    };
    void accept();
    return () => {
      cancelled = true;
    };
    // eslint-disable-next-line react-hooks/exhaustive-deps -- once per invitation and sign-in
  }, [uuid, token]);

  return (
    <main className="invite-accept" aria-live="polite">
      {invalid ? (
        <p className="alert error">{t("invite_invalid_link")}</p>
      ) : (
        <>
          <div className="loading-logo" aria-hidden="true" />
          <h1>{t("invite_processing")}</h1>
          <p className="muted">{t("invite_processing_description")}</p>
        </>
      )}
    </main>
  );
}
