// One invitation of the list: address, sender, dates, status and role, with resend and revoke.
import { format } from "date-fns";
import { useRef, useState } from "react";
import { useTranslation } from "react-i18next";
import { dateLocale, toDate } from "../../../core/i18n/dates";
import { useDismiss } from "../../../core/shell/useDismiss";
import type { Invitation } from "../api/requests";
import { invitationStatus } from "../logic/roster";

// Day, short month and year in the pt-BR locale.
function shortDate(value: string | null | undefined): string {
  const date = toDate(value);
  return date ? format(date, "dd MMM yyyy", { locale: dateLocale("pt-BR") }) : "";
}

export function InvitationRow({
  invitation,
  actions,
  onResend,
  onRevoke,
}: {
  invitation: Invitation;
  /** Managers and owners on a pending or expired one. */
  actions: boolean;
  onResend: () => void;
  onRevoke: () => void;
}) {
  const { t } = useTranslation();
  const status = invitationStatus(invitation);
  const [open, setOpen] = useState(false);
  const anchor = useRef<HTMLDivElement>(null);
  useDismiss(open, anchor, setOpen);
  const role = (invitation.role ?? "member").trim() || "member";

  return (
    <li className="members-row" data-testid="invitation-row">
      <span className="member-avatar invitation-avatar" aria-hidden="true">
        ✉
      </span>
      <div className="members-who">
        <strong>{invitation.email}</strong>
        <span className="muted">
          {t("invited_by")} {invitation.sender_name ?? ""} · {shortDate(invitation.created_at)}
          {status === "pending" && ` · ${t("expires_in")} ${shortDate(invitation.expires_at)}`}
        </span>
      </div>
      <span className={`members-status status-${status}`}>
        {t(`invitation_status_${status}`, { defaultValue: status })}
      </span>
      <span className="members-badge">{t(`role_${role}`, { defaultValue: role })}</span>
      {actions && (
        <div className="members-menu" ref={anchor}>
          <button
            type="button"
            className="icon-button"
            aria-label={t("actions_text")}
            aria-expanded={open}
            onClick={() => setOpen((was) => !was)}
          >
            ⋯
          </button>
          {open && (
            <div className="members-menu-list" role="menu">
              {invitation.can_resend !== false && (
                <button type="button" role="menuitem" onClick={() => (setOpen(false), onResend())}>
                  {t("resend_invite")}
                </button>
              )}
              <button type="button" role="menuitem" onClick={() => (setOpen(false), onRevoke())}>
                {t("revoke_invite")}
              </button>
            </div>
          )}
        </div>
      )}
    </li>
  );
}
