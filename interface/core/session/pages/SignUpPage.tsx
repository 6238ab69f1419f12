import { useState, type FormEvent } from "react";
import { useTranslation } from "react-i18next";
import { Link, useNavigate, useSearchParams } from "react-router";
import { config } from "../../config";
import { isServiceError } from "../../api/errors";
import { usePageTitle } from "../../shell/usePageTitle";
import { writeText } from "../../storage";
import { useAuth } from "../AuthProvider";
import { signUp } from "../api";
import { Alert, AuthLayout, FieldError } from "./AuthLayout";
import { PasswordInput } from "./PasswordInput";
import { serviceFieldErrors, type SignUpField } from "./fieldErrors";
import { isEmail, isStrongPassword } from "./validation";

type Errors = Partial<Record<SignUpField | "terms", string>>;

export default function SignUpPage() {
  const { t } = useTranslation();
  usePageTitle(t("register_user"));
  const { loginUser } = useAuth();
  const navigate = useNavigate();
  const [params] = useSearchParams();
  const [form, setForm] = useState({
    name: "",
    email: "",
    password: "",
    confirm: "",
    terms: false,
  });
  const [errors, setErrors] = useState<Errors>({});
  const [failure, setFailure] = useState<string | null>(null);
  const [busy, setBusy] = useState(false);

  function validate(): Errors {
    const next: Errors = {};
    if (form.name.trim() === "") next.name = t("error_name_required");
    if (!isEmail(form.email)) next.email = t("error_email_invalid");
    if (!isStrongPassword(form.password)) next.password = t("error_password_requirements");
    if (form.confirm === "") next.confirm = t("error_confirm_password_required");
    else if (form.confirm !== form.password) next.confirm = t("error_different_password");
    if (!form.terms) next.terms = t("error_terms");
    return next;
  }

  async function submit(event: FormEvent) {
    event.preventDefault();
    if (busy) return;
    const next = validate();
    setErrors(next);
    setFailure(null);
    if (Object.keys(next).length > 0) return;
    setBusy(true);
    const email = form.email.trim();
    try {
      await signUp({
        name: form.name.trim(),
        email,
        password: form.password,
        token: params.get("invite"),
      });
    } catch (caught) {
      setBusy(false);
      const fieldErrors = serviceFieldErrors(caught);
      if (fieldErrors) setErrors(fieldErrors);
      else
        setFailure(
          isServiceError(caught) && caught.status < 500
            ? caught.message
            : t("error_signup_email_message"),
        );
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
    setForm((f) => ({ ...f, [field]: field === "terms" ? e.target.checked : e.target.value }));

  return (
    <AuthLayout title={t("register_user")} subtitle={t("hero_register_tagline")}>
      <form className="auth-form" onSubmit={submit} noValidate>
        <Alert message={failure} />
        <label htmlFor="signup-name">{t("full_name")}</label>
        <input
          id="signup-name"
          name="name"
          autoComplete="name"
          placeholder={t("enter_a_name")}
          value={form.name}
          onChange={set("name")}
        />
        <FieldError id="signup-name-error" message={errors.name} />
        <label htmlFor="signup-email">{t("e_mail")}</label>
        <input
          id="signup-email"
          name="email"
          type="email"
          autoComplete="email"
          placeholder={t("type_your_email")}
          value={form.email}
          onChange={set("email")}
        />
        <FieldError id="signup-email-error" message={errors.email} />
        <label htmlFor="signup-password">{t("pass_word")}</label>
        <PasswordInput
          id="signup-password"
          name="password"
          autoComplete="new-password"
          placeholder={t("type_your_password")}
          value={form.password}
          onChange={set("password")}
        />
        <FieldError id="signup-password-error" message={errors.password} />
        <label htmlFor="signup-confirm">{t("confirm_password")}</label>
        <PasswordInput
          id="signup-confirm"
          name="confirm"
          autoComplete="new-password"
          value={form.confirm}
          onChange={set("confirm")}
        />
        <FieldError id="signup-confirm-error" message={errors.confirm} />
        <label className="checkbox">
          <input type="checkbox" name="terms" checked={form.terms} onChange={set("terms")} />
          <span>
            {t("accept_terms")}{" "}
            <a href={config.termsUrl} target="_blank" rel="noreferrer">
              {t("terms_and_conditions")}
            </a>
          </span>
        </label>
        <FieldError id="signup-terms-error" message={errors.terms} />
        <button type="submit" className="button primary wide" disabled={busy}>
          {busy ? t("load_ing") : t("register_user")}
        </button>
        <p className="auth-footer">
          <Link className="auth-link" to="/login">
            {t("go_to_login")}
          </Link>
        </p>
      </form>
    </AuthLayout>
  );
}
