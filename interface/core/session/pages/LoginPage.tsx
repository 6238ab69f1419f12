import { describe, log } from "../../logging";
import { useEffect, useRef, useState, type FormEvent } from "react";
import { useTranslation } from "react-i18next";
import { Link, useLocation, useNavigate, useParams, useSearchParams } from "react-router";
import { usePageTitle } from "../../shell/usePageTitle";
import { useAuth } from "../AuthProvider";
import { acceptInviteByUuid } from "../api";
import { Alert, AuthLayout, FieldError } from "./AuthLayout";
import { PasswordInput } from "./PasswordInput";
import { isEmail } from "./validation";

export default function LoginPage() {
  const { t } = useTranslation();
  usePageTitle(t("log_in"));
  const { isAuthenticated, loginUser, lastSignIn } = useAuth();
  const navigate = useNavigate();
  const location = useLocation();
  const { enterprise_uuid: enterpriseUuid } = useParams();
  const [params] = useSearchParams();
  const invite = params.get("invite");
  const [email, setEmail] = useState("");
  const [password, setPassword] = useState("");
  const [errors, setErrors] = useState<{ email?: string; password?: string }>({});
  const [failed, setFailed] = useState(false);
  const [busy, setBusy] = useState(false);
  const justSignedIn = useRef(false);

  // Someone already signed in does not need this page.
  useEffect(() => {
    if (!isAuthenticated || justSignedIn.current) return;
    if (enterpriseUuid && invite) {
      acceptInviteByUuid(enterpriseUuid)
        .catch((failure: unknown) =>
          log("error", `[LoginPage] invitation not accepted: ${describe(failure)}`),
        )
        .finally(() => navigate(`/c/${enterpriseUuid}/`, { replace: true }));
    } else if (enterpriseUuid) {
      navigate(`/c/${enterpriseUuid}/`, { replace: true });
    } else {
      navigate({ pathname: "/", search: location.search }, { replace: true });
    }
    // Only the state at opening decides; a sign-in on this page navigates by itself.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, []);

  async function submit(event: FormEvent) {
    event.preventDefault();
    if (busy) return;
    const next: typeof errors = {};
    if (!isEmail(email)) next.email = "Email inválido";
    if (password === "") next.password = t("type_your_password");
    setErrors(next);
    if (next.email || next.password) return;
    setBusy(true);
    setFailed(false);
    justSignedIn.current = true;
    const ok = await loginUser({ email: email.trim(), password, invite });
    setBusy(false);
    if (!ok) {
      justSignedIn.current = false;
      setFailed(true);
      return;
    }
    // An invitation accepted with the sign-in has already opened its organisation.
    if (lastSignIn.current.invitedTo !== null) return;
    const redirect = params.get("redirect");
    // Only paths inside the interface; "//host" would leave it.
    navigate(redirect && redirect.startsWith("/") && !redirect.startsWith("//") ? redirect : "/");
  }

  return (
    <AuthLayout title={t("welcome_back_eyebrow")} subtitle={t("login_subtitle")}>
      <form className="auth-form" onSubmit={submit} noValidate>
        <Alert message={failed ? t("incorrect_login_data") : null} />
        <label htmlFor="login-email">{t("e_mail")}</label>
        <input
          id="login-email"
          name="email"
          type="email"
          autoComplete="email"
          placeholder={t("type_your_email")}
          value={email}
          aria-invalid={Boolean(errors.email)}
          onChange={(e) => setEmail(e.target.value)}
        />
        <FieldError id="login-email-error" message={errors.email} />
        <label htmlFor="login-password">{t("pass_word")}</label>
        <PasswordInput
          id="login-password"
          name="password"
          autoComplete="current-password"
          placeholder={t("type_your_password")}
          value={password}
          aria-invalid={Boolean(errors.password)}
          onChange={(e) => setPassword(e.target.value)}
        />
        <FieldError id="login-password-error" message={errors.password} />
        <Link className="auth-link right" to="/forgot-password">
          {t("forgot_password")}
        </Link>
        <button type="submit" className="button primary wide" disabled={busy}>
          {busy ? t("load_ing") : t("log_in")}
        </button>
        <div className="sso-buttons">
          <button type="button" className="button wide" disabled>
            Google <span className="badge">{t("coming_soon")}</span>
          </button>
        </div>
        <p className="auth-footer">
          {t("no_account")}{" "}
          <Link className="auth-link" to={{ pathname: "/sign-up", search: location.search }}>
            {t("register_user")}
          </Link>
        </p>
      </form>
    </AuthLayout>
  );
}
