// Frame of the sign-in, sign-up and password pages: brand panel, form panel, language menu.
import type { ReactNode } from "react";
import { LanguageMenu } from "../../i18n/LanguageMenu";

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
