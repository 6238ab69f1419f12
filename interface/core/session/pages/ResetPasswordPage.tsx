import { useState, type FormEvent } from "react";
import { useTranslation } from "react-i18next";
import { Link, useSearchParams } from "react-router";
import { usePageTitle } from "../../shell/usePageTitle";
import { setNewPassword } from "../api";
import { Alert, AuthLayout, FieldError } from "./AuthLayout";
import { PasswordInput } from "./PasswordInput";

const MIN_LENGTH = 6;

export default function ResetPasswordPage() {
  const { t } = useTranslation();
  usePageTitle(t("reset_password_page_title"));
  const [params] = useSearchParams();
  const token = params.get("token");
  const [password, setPassword] = useState("");
  const [confirm, setConfirm] = useState("");
  const [errors, setErrors] = useState<{ password?: string; confirm?: string }>({});
  const [outcome, setOutcome] = useState<"idle" | "failed" | "done">(token ? "idle" : "failed");
  const [busy, setBusy] = useState(false);

  async function submit(event: FormEvent) {
    event.preventDefault();
    if (busy || !token) return;
    const next: typeof errors = {};
    if (password.length < MIN_LENGTH) next.password = t("password_min_length");
    if (confirm.length < MIN_LENGTH) next.confirm = t("password_min_length");
    else if (confirm !== password) next.confirm = t("passwords_mismatch");
    setErrors(next);
    if (Object.keys(next).length > 0) return;
    setBusy(true);
    try {
      await setNewPassword(token, password);
      setOutcome("done");
    } catch {
      setOutcome("failed");
    } finally {
      setBusy(false);
    }
  }

  if (outcome === "done") {
    return (
      <AuthLayout title={t("reset_password_page_title")}>
        <Alert tone="success" message={t("success_reset_message")} />
        <Link className="button primary wide" to="/login">
          {t("back_to_login")}
        </Link>
      </AuthLayout>
    );
  }

  return (
    <AuthLayout title={t("reset_password_page_title")} subtitle={t("reset_password_page_subtitle")}>
      <form className="auth-form" onSubmit={submit} noValidate>
        <Alert message={outcome === "failed" ? t("error_reset_message") : null} />
        <label htmlFor="reset-password">{t("new_password_label")}</label>
        <PasswordInput
          id="reset-password"
          name="password"
          autoComplete="new-password"
          value={password}
          onChange={(e) => setPassword(e.target.value)}
          disabled={!token}
        />
        <FieldError id="reset-password-error" message={errors.password} />
        <label htmlFor="reset-confirm">{t("confirm_new_password_label")}</label>
        <PasswordInput
          id="reset-confirm"
          name="confirm"
          autoComplete="new-password"
          value={confirm}
          onChange={(e) => setConfirm(e.target.value)}
          disabled={!token}
        />
        <FieldError id="reset-confirm-error" message={errors.confirm} />
        <button type="submit" className="button primary wide" disabled={busy || !token}>
          {busy ? t("load_ing") : t("change_password_btn")}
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
