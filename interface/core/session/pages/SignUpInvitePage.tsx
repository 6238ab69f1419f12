import { describe, log } from "../../logging";
import { useEffect, useState, type FormEvent } from "react";
import { useTranslation } from "react-i18next";
import { useNavigate, useParams } from "react-router";
import { isServiceError } from "../../api/errors";
import { usePageTitle } from "../../shell/usePageTitle";
import { writeText } from "../../storage";
import { useAuth } from "../AuthProvider";
import { fetchInvitedEmail, signUp } from "../api";
import { Alert, AuthLayout, FieldError } from "./AuthLayout";
import { PasswordInput } from "./PasswordInput";
import { serviceFieldErrors } from "./fieldErrors";
import { hasLetterAndDigit } from "./validation";

export default function SignUpInvitePage() {
  const { t } = useTranslation();
  usePageTitle(t("register_user"));
  const { uuid = "" } = useParams();
  const { loginUser } = useAuth();
  const navigate = useNavigate();
  const [form, setForm] = useState({ name: "", email: "", password: "", confirm: "" });
  const [errors, setErrors] = useState<{ name?: string; password?: string; confirm?: string }>({});
  const [failure, setFailure] = useState<string | null>(null);
  const [busy, setBusy] = useState(false);

  useEffect(() => {
    let cancelled = false;
    fetchInvitedEmail(uuid)
      .then((email) => {
        if (!cancelled && email) setForm((f) => ({ ...f, email }));
      })
      .catch((caught: unknown) =>
        log("error", `[SignUpInvitePage] invited e-mail unavailable: ${describe(caught)}`),
      );
    return () => {
      cancelled = true;
    };
  }, [uuid]);

  async function submit(event: FormEvent) {
    event.preventDefault();
    if (busy) return;
    const next: typeof errors = {};
    if (form.name.trim() === "") next.name = t("error_name_required");
    if (form.password.length < 8) next.password = t("error_password_quantity");
    else if (!hasLetterAndDigit(form.password)) next.password = t("error_password_contain");
    if (form.confirm !== form.password) next.confirm = "Senhas são diferentes.";
    setErrors(next);
    setFailure(null);
    if (Object.keys(next).length > 0) return;
    setBusy(true);
    const email = form.email.trim();
    try {
      await signUp({ name: form.name.trim(), email, password: form.password, token: uuid });
    } catch (caught) {
      setBusy(false);
      const fieldErrors = serviceFieldErrors(caught);
      if (fieldErrors) {
        setErrors({
          name: fieldErrors.name,
          password: fieldErrors.password,
          confirm: fieldErrors.confirm,
        });
        setFailure(fieldErrors.email ?? null);
      } else {
        setFailure(
          isServiceError(caught) && caught.status < 500
            ? caught.message
            : t("error_signup_email_message"),
        );
      }
      return;
    }
    writeText("local", "vorn_show_welcome_onboarding", "1");
    const signedIn = await loginUser({ email, password: form.password });
    setBusy(false);
    // The account exists either way; without the session, the user is told to sign in.
    if (!signedIn) {
      setFailure(t("signup_auto_login_failed"));
      return;
    }
    navigate("/");
  }

  const set = (field: keyof typeof form) => (e: React.ChangeEvent<HTMLInputElement>) =>
    setForm((f) => ({ ...f, [field]: e.target.value }));

  return (
    <AuthLayout title={t("register_user")}>
      <form className="auth-form" onSubmit={submit} noValidate>
        <Alert message={failure} />
        <label htmlFor="invite-name">{t("full_name")}</label>
        <input
          id="invite-name"
          name="name"
          autoComplete="name"
          value={form.name}
          onChange={set("name")}
        />
        <FieldError id="invite-name-error" message={errors.name} />
        <label htmlFor="invite-email">{t("e_mail")}</label>
        <input
          id="invite-email"
          name="email"
          type="email"
          autoComplete="email"
          value={form.email}
          onChange={set("email")}
        />
        <label htmlFor="invite-password">{t("pass_word")}</label>
        <PasswordInput
          id="invite-password"
          name="password"
          autoComplete="new-password"
          value={form.password}
          onChange={set("password")}
        />
        <FieldError id="invite-password-error" message={errors.password} />
        <label htmlFor="invite-confirm">{t("confirm_password")}</label>
        <PasswordInput
          id="invite-confirm"
          name="confirm"
          autoComplete="new-password"
          value={form.confirm}
          onChange={set("confirm")}
        />
        <FieldError id="invite-confirm-error" message={errors.confirm} />
        <button type="submit" className="button primary wide" disabled={busy}>
          {busy ? t("load_ing") : t("register_user")}
        </button>
      </form>
    </AuthLayout>
  );
}
