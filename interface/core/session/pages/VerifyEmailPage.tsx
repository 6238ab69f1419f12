import { useCallback, useEffect, useState } from "react";
import { useTranslation } from "react-i18next";
import { useNavigate } from "react-router";
import { notify } from "../../shell/toast";
import { usePageTitle } from "../../shell/usePageTitle";
import { readText, writeText } from "../../storage";
import { useAuth } from "../AuthProvider";
import { changeUnverifiedEmail, reloadUser, resendVerificationEmail } from "../api";
import { AuthLayout } from "./AuthLayout";

const COOLDOWN_KEY = "verifyEmailCooldown";
const COOLDOWN_MS = 30_000;

function secondsLeft(): number {
  const until = Number(readText("local", COOLDOWN_KEY));
  if (!Number.isFinite(until)) return 0;
  return Math.max(0, Math.ceil((until - Date.now()) / 1000));
}

export default function VerifyEmailPage() {
  const { t } = useTranslation();
  usePageTitle(t("verify_email"));
  const navigate = useNavigate();
  const { user, updateUserContext, logoutContext } = useAuth();
  const [cooldown, setCooldown] = useState(secondsLeft);
  const [editing, setEditing] = useState(false);
  const [newEmail, setNewEmail] = useState("");
  const [busy, setBusy] = useState(false);

  const checkVerified = useCallback(async (): Promise<boolean> => {
    if (!user) return false;
    const fresh = await reloadUser(user.id).catch(() => null);
    if (fresh?.email_verified_at) {
      updateUserContext({ ...user, ...fresh });
      navigate("/", { replace: true });
      return true;
    }
    return false;
  }, [user, updateUserContext, navigate]);

  useEffect(() => {
    if (user?.email_verified_at) {
      navigate("/", { replace: true });
      return;
    }
    void checkVerified();
    // Checked once on opening; the button checks again on demand.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, []);

  useEffect(() => {
    if (cooldown <= 0) return;
    const timer = window.setTimeout(() => setCooldown(secondsLeft()), 1000);
    return () => window.clearTimeout(timer);
  }, [cooldown]);

  async function onVerified() {
    if (busy) return;
    setBusy(true);
    const verified = await checkVerified();
    setBusy(false);
    if (!verified) notify.info(t("email_not_verified_yet"));
  }

  async function onResend() {
    if (cooldown > 0 || busy) return;
    setBusy(true);
    writeText("local", COOLDOWN_KEY, String(Date.now() + COOLDOWN_MS));
    setCooldown(secondsLeft());
    try {
      await resendVerificationEmail();
      notify.success(t("verification_email_sent"));
    } catch {
      notify.error(t("verification_email_resend_failed"));
    } finally {
      setBusy(false);
    }
  }

  async function onSaveEmail() {
    const email = newEmail.trim();
    if (!user || email === "" || email === user.email) {
      setEditing(false);
      return;
    }
    setBusy(true);
    try {
      await changeUnverifiedEmail(email);
      updateUserContext({ ...user, email });
      notify.success(t("email_updated_check_inbox"));
      setEditing(false);
      setNewEmail("");
    } catch {
      notify.error(t("email_update_failed"));
    } finally {
      setBusy(false);
    }
  }

  return (
    <AuthLayout title={t("check_inbox")} subtitle={t("verify_email_access_full")}>
      <p className="auth-subtitle">{t("verify_email_sent")}</p>
      {user?.email && <p className="verify-email-address">{user.email}</p>}
      <div className="auth-form">
        <button type="button" className="button primary wide" onClick={onVerified} disabled={busy}>
          {t("verified_my_email")}
        </button>
        <button
          type="button"
          className="button wide"
          onClick={onResend}
          disabled={busy || cooldown > 0}
        >
          {cooldown > 0
            ? t("resend_email_in", { seconds: cooldown, countdown: cooldown })
            : t("resend_verification_email")}
        </button>
        {editing ? (
          <div className="inline-form">
            <input
              type="email"
              name="new-email"
              aria-label={t("new_email_placeholder")}
              placeholder={t("new_email_placeholder")}
              value={newEmail}
              onChange={(e) => setNewEmail(e.target.value)}
            />
            <button type="button" className="button primary" onClick={onSaveEmail} disabled={busy}>
              {t("save")}
            </button>
            <button type="button" className="button" onClick={() => setEditing(false)}>
              {t("cancel")}
            </button>
          </div>
        ) : (
          <button type="button" className="link-button" onClick={() => setEditing(true)}>
            {t("change_email")}
          </button>
        )}
        <button type="button" className="link-button" onClick={logoutContext}>
          {t("leave_account")}
        </button>
      </div>
    </AuthLayout>
  );
}
