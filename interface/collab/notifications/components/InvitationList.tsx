// The invitations addressed to the user: the organisation's avatar, name and description, who
// invited and when, and the accept button with its menu holding the refusal.
import { useState } from "react";
import { useTranslation } from "react-i18next";
import { formatAs } from "../../../core/i18n/dates";
import { inviteId, type PendingInvite } from "../logic/invites";

export interface InvitationActions {
  accept: (enterpriseId: number) => void;
  accepting: number | undefined;
  refuse: () => void;
}

export function InvitationList({
  invites,
  actions,
}: {
  invites: readonly PendingInvite[];
  actions: InvitationActions;
}) {
  return (
    <ul className="invitation-list">
      {invites.map((invite) => (
        <InvitationItem
          key={inviteId(invite) ?? String(invite.id ?? invite.enterprise_id)}
          invite={invite}
          actions={actions}
        />
      ))}
    </ul>
  );
}

function InvitationItem({ invite, actions }: { invite: PendingInvite; actions: InvitationActions }) {
  const { t } = useTranslation();
  const [menuOpen, setMenuOpen] = useState(false);
  const name = invite.enterprise_name ?? "Empresa";
  const description = invite.enterprise?.description?.trim() || "Nenhuma descrição disponível.";
  const sender = invite.sender_name ?? invite.user?.name ?? "Alguém";
  const enterpriseId = invite.enterprise_id;
  return (
    <li className="invitation-item">
      {invite.enterprise?.photo ? (
        <img className="invitation-avatar" src={invite.enterprise.photo} alt="" />
      ) : (
        <span className="invitation-avatar" aria-hidden="true">
          {name.slice(0, 2).toUpperCase()}
        </span>
      )}
      <div className="invitation-text">
        <strong>{name}</strong>
        <span className="muted">{description}</span>
        <span className="invitation-meta">
          {t("invited_by")} {sender}
          {invite.created_at && (
            <>
              {" · "}
              {t("sent_text")} {formatAs("date", invite.created_at)}
            </>
          )}
        </span>
      </div>
      <div className="invitation-actions">
        <button
          type="button"
          className="button primary"
          disabled={enterpriseId === undefined || actions.accepting === enterpriseId}
          onClick={() => enterpriseId !== undefined && actions.accept(enterpriseId)}
        >
          {t("accept_text")}
        </button>
        <div className="notification-menu">
          <button
            type="button"
            className="icon-button"
            aria-haspopup="menu"
            aria-expanded={menuOpen}
            aria-label={t("actions_text")}
            onClick={() => setMenuOpen((was) => !was)}
          >
            ⋯
          </button>
          {menuOpen && (
            <div className="notification-popover menu" role="menu">
              <button
                type="button"
                role="menuitem"
                onClick={() => {
                  setMenuOpen(false);
                  actions.refuse();
                }}
              >
                {t("refuse_text")}
              </button>
            </div>
          )}
        </div>
      </div>
    </li>
  );
}
