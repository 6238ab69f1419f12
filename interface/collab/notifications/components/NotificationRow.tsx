// One notification: badge, unread dot, title, message and time, with its menu.
import { useState } from "react";
import { useTranslation } from "react-i18next";
import { formatDateTime } from "../../../core/i18n/dates";
import type { NotificationRecord } from "../api/types";
import { badgeOf, rowTexts } from "../logic/display";

export interface RowActions {
  onOpen: (n: NotificationRecord) => void;
  onMarkRead?: (n: NotificationRecord) => void;
  onArchive: (n: NotificationRecord) => void;
  onUnarchive: (n: NotificationRecord) => void;
}

/** An invitation row whose invitation is still pending answers it in place. */
export interface InvitationAnswer {
  onAccept: () => void;
  onRefuse: () => void;
  busy: boolean;
}

export function NotificationRow({
  notification: n,
  unread,
  actions,
  invitation,
}: {
  notification: NotificationRecord;
  unread: boolean;
  actions: RowActions;
  invitation?: InvitationAnswer;
}) {
  const { t } = useTranslation();
  const [menuOpen, setMenuOpen] = useState(false);
  const { title, message } = rowTexts(n, t);
  const badge = badgeOf(n);
  const opensSomething = n.notification_type !== "enterprise" && n.notification_type !== "enterprise_invite";
  const choose = (act: () => void) => () => {
    setMenuOpen(false);
    act();
  };
  return (
    <li className={`notification-row${unread ? " unread" : ""}`} data-notification-id={n.id}>
      <button type="button" className="notification-open" onClick={() => actions.onOpen(n)}>
        <span
          className="notification-badge"
          style={{ background: badge.background, color: badge.color }}
          aria-hidden="true"
        >
          {badge.icon}
        </span>
        <span className="notification-text">
          <span className="notification-title">
            {unread && <span className="notification-dot" aria-label={t("unread_messages")} />}
            {title}
          </span>
          {message && <span className="notification-message">{message}</span>}
          <time className="notification-time" dateTime={n.created_at}>
            {formatDateTime(n.created_at)}
          </time>
        </span>
      </button>
      {invitation && (
        <div className="notification-answer">
          <button type="button" className="button primary" disabled={invitation.busy} onClick={invitation.onAccept}>
            {t("accept_text")}
          </button>
          <button type="button" className="button" onClick={invitation.onRefuse}>
            {t("refuse_text")}
          </button>
        </div>
      )}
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
            {opensSomething && (
              <button type="button" role="menuitem" onClick={choose(() => actions.onOpen(n))}>
                {t("open_text")}
              </button>
            )}
            {unread && actions.onMarkRead && (
              <button
                type="button"
                role="menuitem"
                onClick={choose(() => actions.onMarkRead?.(n))}
              >
                {t("mark_as_read")}
              </button>
            )}
            {n.archived ? (
              <button type="button" role="menuitem" onClick={choose(() => actions.onUnarchive(n))}>
                {t("unarchive")}
              </button>
            ) : (
              <button type="button" role="menuitem" onClick={choose(() => actions.onArchive(n))}>
                {t("archive")}
              </button>
            )}
          </div>
        )}
      </div>
    </li>
  );
}
