// Frame of the sign-in, sign-up and password pages: brand panel, form panel, language menu.
import type { ReactNode } from "react";
import { useTranslation } from "react-i18next";
import { changeInterfaceLanguage, requestLanguage } from "../../i18n/i18n";

function LanguageMenu() {
  const { i18n } = useTranslation();
  const current = requestLanguage(i18n.language);
  return (
    <label className="language-menu">
      <span className="visually-hidden">{current === "en" ? "English" : "Português (BR)"}</span>
      <select
        value={current}
        onChange={(event) =>
          void changeInterfaceLanguage(event.target.value === "en" ? "en" : "pt-BR")
        }
      >
        <option value="pt-BR">PT · Português (BR)</option>
        <option value="en">EN · English</option>
      </select>
    </label>
  );
}

export function AuthLayout({
  title,
  subtitle,
  children,
}: {
  title: string;
  subtitle?: string;
  children: ReactNode;
}) {
  return (
    <div className="auth-page">
      <aside className="auth-brand" aria-hidden="true">
        <img src="/logo.svg" alt="" width={56} height={56} />
        <span className="auth-brand-name">Vorn</span>
      </aside>
      <main className="auth-panel">
        <div className="auth-top">
          <LanguageMenu />
        </div>
        <div className="auth-card">
          <h1>{title}</h1>
          {subtitle && <p className="auth-subtitle">{subtitle}</p>}
          {children}
        </div>
      </main>
    </div>
  );
}

export function FieldError({ id, message }: { id: string; message?: string | null }) {
  if (!message) return null;
  return (
    <p className="field-error" id={id} role="alert">
      {message}
    </p>
  );
}

export function Alert({
  message,
  tone = "error",
}: {
  message?: string | null;
  tone?: "error" | "success";
}) {
  if (!message) return null;
  return (
    <div className={`alert ${tone}`} role={tone === "error" ? "alert" : "status"}>
      {message}
    </div>
  );
}
