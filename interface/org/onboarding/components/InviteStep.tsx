// Inviting people by e-mail with a role; they can also be invited later.
import { useState } from "react";
import { useTranslation } from "react-i18next";
import type { InviteRole, OnboardingState } from "../state";
import { isEmail } from "../../../core/session/pages/validation";

const ROLES: InviteRole[] = ["member", "manager", "owner"];

export function InviteStep({
  invites,
  busy,
  onChange,
  onBack,
  onSend,
  onSkip,
}: {
  invites: OnboardingState["invites"];
  busy: boolean;
  onChange: (invites: OnboardingState["invites"]) => void;
  onBack: (() => void) | null;
  onSend: () => void;
  onSkip: () => void;
}) {
  const { t } = useTranslation();
  const [email, setEmail] = useState("");
  const [role, setRole] = useState<InviteRole>("member");
  const [error, setError] = useState<string | null>(null);

  const add = () => {
    const address = email.trim();
    if (!isEmail(address)) return setError(t("onboarding.invite.email_invalid"));
    if (invites.some((i) => i.email.toLowerCase() === address.toLowerCase()))
      return setError(t("onboarding.invite.email_already_added"));
    onChange([...invites, { email: address, role }]);
    setEmail("");
    setError(null);
  };

  return (
    <section className="onboarding-step">
      <h1>{t("onboarding.invite.title")}</h1>
      <p className="onboarding-lead">{t("onboarding.invite.description")}</p>
      <div className="onboarding-invite-row">
        <input
          name="invite-email"
          type="email"
          value={email}
          placeholder={t("onboarding.invite.email_placeholder")}
          onChange={(event) => setEmail(event.target.value)}
          onKeyDown={(event) => {
            if (event.key === "Enter") {
              event.preventDefault();
              add();
            }
          }}
          aria-invalid={error !== null}
        />
        <select
          value={role}
          onChange={(event) => setRole(event.target.value as InviteRole)}
          aria-label="role"
        >
          {ROLES.map((r) => (
            <option key={r} value={r}>
              {t(`onboarding.role.${r}`)}
            </option>
          ))}
        </select>
        <button type="button" className="button" onClick={add}>
          {t("onboarding.invite.add")}
        </button>
      </div>
      {error && (
        <p className="field-error" role="alert">
          {error}
        </p>
      )}
      <ul className="onboarding-invites">
        {invites.map((invite) => (
          <li key={invite.email}>
            <span>{invite.email}</span>
            <span className="badge">{t(`onboarding.role.${invite.role}`)}</span>
            <button
              type="button"
              className="icon-button"
              aria-label={t("onboarding.environment.remove")}
              onClick={() => onChange(invites.filter((i) => i.email !== invite.email))}
            >
              ✕
            </button>
          </li>
        ))}
      </ul>
      <div className="onboarding-actions">
        <button type="button" className="button" disabled={!onBack} onClick={() => onBack?.()}>
          {t("onboarding.back")}
        </button>
        <button type="button" className="link-button" disabled={busy} onClick={onSkip}>
          {t("onboarding.invite.skip")}
        </button>
        <button
          type="button"
          className="button primary"
          disabled={invites.length === 0 || busy}
          onClick={onSend}
        >
          {busy ? t("onboarding.wait") : t("onboarding.continue")}
        </button>
      </div>
    </section>
  );
}
