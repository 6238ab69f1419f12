import { useState, type FormEvent } from "react";
import { useTranslation } from "react-i18next";
import { Link } from "react-router";
import { usePageTitle } from "../../shell/usePageTitle";
import { requestPasswordReset } from "../api";
import { AuthLayout, FieldError } from "./AuthLayout";
import { isEmail } from "./validation";

export default function ForgotPasswordPage() {
  const { t } = useTranslation();
  usePageTitle(t("forgot_password"));
  const [email, setEmail] = useState("");
  const [error, setError] = useState<string | null>(null);
  const [busy, setBusy] = useState(false);
  const [sent, setSent] = useState(false);

  async function submit(event: FormEvent) {
    event.preventDefault();
    if (busy) return;
    if (!isEmail(email)) {
      setError("Enter a valid email");
      return;
    }
    setError(null);
    setBusy(true);
    // The outcome is not shown: the page must not tell which addresses have an account.
    await requestPasswordReset(email.trim()).catch(() => undefined);
    setBusy(false);
    setSent(true);
  }

  if (sent) {
    return (
      <AuthLayout title={t("verify_email_title")}>
        <p className="auth-subtitle" role="status">
          {t("verify_email_text")}
        </p>
        <Link className="button primary wide" to="/login">
          {t("back_to_login")}
        </Link>
      </AuthLayout>
    );
  }

  return (
    <AuthLayout
      title={t("forgot_password")}
      subtitle={t(
        "dont_worry_just_type_your_e_mail_and_we_will_send_you_a_code_to_reset_your_password",
      )}
    >
      <form className="auth-form" onSubmit={submit} noValidate>
        <label htmlFor="forgot-email">{t("e_mail")}</label>
        <input
          id="forgot-email"
          name="email"
          type="email"
          autoComplete="email"
          placeholder={t("type_your_email")}
          value={email}
          onChange={(e) => setEmail(e.target.value)}
        />
        <FieldError id="forgot-email-error" message={error} />
        <button type="submit" className="button primary wide" disabled={busy}>
          {busy ? t("load_ing") : t("reset_password_page_title")}
        </button>
        <p className="auth-footer">
          <Link className="auth-link" to="/login">
            {t("back_to_login")}
          </Link>
        </p>
      </form>
    </AuthLayout>
  );
}
