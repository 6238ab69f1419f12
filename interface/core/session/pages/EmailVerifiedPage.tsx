import { useEffect, useState } from "react";
import { useTranslation } from "react-i18next";
import { useNavigate, useSearchParams } from "react-router";
import { usePageTitle } from "../../shell/usePageTitle";
import { useAuth } from "../AuthProvider";
import { AuthLayout } from "./AuthLayout";

const START_DELAY_MS = 2000;
const FAILURE_COUNTDOWN_S = 8;

export default function EmailVerifiedPage() {
  const { t } = useTranslation();
  usePageTitle(t("email_verified_title"));
  const [params] = useSearchParams();
  const token = params.get("token");
  const navigate = useNavigate();
  const { loginUserWithToken } = useAuth();
  const [state, setState] = useState<"working" | "verified" | "failed">("working");
  const [countdown, setCountdown] = useState(FAILURE_COUNTDOWN_S);

  useEffect(() => {
    if (!token) {
      navigate("/login", { replace: true });
      return;
    }
    let cancelled = false;
    const timer = window.setTimeout(() => {
      loginUserWithToken(token)
        .then(() => {
          if (cancelled) return;
          setState("verified");
          navigate("/", { replace: true });
        })
        .catch(() => {
          if (!cancelled) setState("failed");
        });
    }, START_DELAY_MS);
    return () => {
      cancelled = true;
      window.clearTimeout(timer);
    };
  }, [token, navigate, loginUserWithToken]);

  useEffect(() => {
    if (state !== "failed") return;
    if (countdown <= 0) {
      navigate("/login", { replace: true });
      return;
    }
    const timer = window.setTimeout(() => setCountdown((c) => c - 1), 1000);
    return () => window.clearTimeout(timer);
  }, [state, countdown, navigate]);

  const title =
    state === "verified"
      ? t("account_verified_eyebrow")
      : state === "failed"
        ? t("verification_failed_eyebrow")
        : t("verifying_eyebrow");

  return (
    <AuthLayout title={title}>
      <p className="auth-subtitle" role="status">
        {state === "failed"
          ? `${t("verification_failed_message")} ${countdown}s`
          : state === "verified"
            ? t("email_verified_redirecting_message")
            : t("confirming_email_preparing_access")}
      </p>
    </AuthLayout>
  );
}
