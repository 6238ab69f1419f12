// The inbox panel of pages outside an organisation: a bell in the page's corner (with a dot
// while page 1 holds an unread notification) opens a 400 px panel from the right with the inbox
// (and the pending invitations) and the archived notifications.
import "./notifications.css";
import { useQuery } from "@tanstack/react-query";
import { createContext, useContext, useMemo, useState, type ReactNode } from "react";
import { useTranslation } from "react-i18next";
import { useLocation } from "react-router";
import { inviteKeys } from "../../../core/query/keys";
import { useAuth } from "../../../core/session/AuthProvider";
import { acceptInvite, fetchInvites, type PendingInvite } from "../api/requests";
import { newestFirst, shownCount } from "../logic/display";
import { useNotificationList } from "../hooks/useNotifications";
import { useRowActions } from "../hooks/useRowActions";
import { NotificationRow } from "./NotificationRow";

interface InboxPanelState {
  open: boolean;
  setOpen: (open: boolean) => void;
}

const InboxPanelContext = createContext<InboxPanelState | null>(null);

/** Pages outside an organisation that show the bell. */
function isOutsidePage(pathname: string): boolean {
  return pathname === "/manage-enterprises";
}

export function InboxPanelProvider({ children }: { children: ReactNode }) {
  const [open, setOpen] = useState(false);
  const { user } = useAuth();
  const { pathname } = useLocation();
  const value = useMemo(() => ({ open, setOpen }), [open]);
  return (
    <InboxPanelContext.Provider value={value}>
      {children}
      {user && isOutsidePage(pathname) && <InboxBell />}
      {user && open && <InboxPanel />}
    </InboxPanelContext.Provider>
  );
}

export function useInboxPanel(): InboxPanelState {
  const value = useContext(InboxPanelContext);
  if (!value) throw new Error("useInboxPanel must be used inside InboxPanelProvider");
  return value;
}

function InboxBell() {
  const { t } = useTranslation();
  const { open, setOpen } = useInboxPanel();
  const all = useNotificationList("all", null);
  const hasUnread = (all.data?.data ?? []).some((n) => !n.verified);
  return (
    <button
      type="button"
      className="icon-button bell-button inbox-bell"
      aria-label={t("text_notification")}
      aria-expanded={open}
      onClick={() => setOpen(!open)}
    >
      <span aria-hidden="true">🔔</span>
      {hasUnread && <span className="bell-dot" />}
    </button>
  );
}

function InboxPanel() {
  const { t } = useTranslation();
  const { user } = useAuth();
  const { setOpen } = useInboxPanel();
  const [tab, setTab] = useState<"inbox" | "archived">("inbox");
  const inbox = useNotificationList("inbox", null);
  const archived = useNotificationList("archived", null, tab === "archived");
  const invites = useQuery({
    queryKey: inviteKeys.of(user?.id ?? 0),
    queryFn: () => fetchInvites(user?.id ?? 0),
    enabled: Boolean(user),
    retry: false,
  });
  const rows = useRowActions({
    enterpriseUuid: null,
    cardOverPage: true,
    opensInvitations: false,
    onOpened: () => setOpen(false),
  });
  const list = newestFirst((tab === "inbox" ? inbox.data?.data : archived.data?.data) ?? []);
  const unread = (inbox.data?.data ?? []).filter((n) => !n.verified && !rows.readIds.has(n.id));
  const pending = (invites.data?.invites ?? []) as PendingInvite[];

  return (
    <div className="inbox-overlay" onMouseDown={() => setOpen(false)}>
      <aside
        className="inbox-panel"
        aria-label={t("inbox")}
        onMouseDown={(event) => event.stopPropagation()}
      >
        <header className="notification-header">
          <div className="inbox-tabs" role="tablist">
            <button type="button" role="tab" aria-selected={tab === "inbox"} onClick={() => setTab("inbox")}>
              {t("inbox")}
              {unread.length > 0 && <span className="notification-count">{shownCount(unread.length)}</span>}
            </button>
            <button
              type="button"
              role="tab"
              aria-selected={tab === "archived"}
              onClick={() => setTab("archived")}
            >
              {t("archived")}
            </button>
          </div>
          <button type="button" className="icon-button" aria-label={t("close_text")} onClick={() => setOpen(false)}>
            ✕
          </button>
        </header>
        <div className="notification-header-actions inbox-actions">
          {tab === "inbox" && unread.length > 0 && (
            <button type="button" className="link-button" onClick={() => rows.changes.markAllRead.mutate()}>
              {t("mark_all_as_read")}
            </button>
          )}
          {tab === "inbox" && list.length > 0 && (
            <button type="button" className="link-button" onClick={() => rows.changes.archiveAll.mutate()}>
              {t("archive_all")}
            </button>
          )}
          {tab === "archived" && list.length > 0 && (
            <button type="button" className="link-button" onClick={() => rows.changes.unarchiveAll.mutate()}>
              {t("unarchive_all")}
            </button>
          )}
        </div>
        {list.length === 0 ? (
          <div className="notification-empty">
            {tab === "inbox" ? (
              <>
                <p>{t("no_notifications_found")}</p>
                <p className="muted">{t("inbox_empty_description")}</p>
              </>
            ) : (
              <p>{t("no_archived_notifications")}</p>
            )}
          </div>
        ) : (
          <ul className="notification-list">
            {list.map((n) => (
              <NotificationRow
                key={n.id}
                notification={n}
                unread={!n.verified && !rows.readIds.has(n.id)}
                actions={{
                  onOpen: rows.open,
                  onMarkRead: rows.markRead,
                  onArchive: rows.archive,
                  onUnarchive: rows.unarchive,
                }}
              />
            ))}
          </ul>
        )}
        {tab === "inbox" && pending.length > 0 && (
          <section className="inbox-invites" aria-label={t("invites_text")}>
            <h3>{t("invites_text")}</h3>
            <ul>
              {pending.map((invite) => (
                <li key={invite.invite_uuid ?? invite.uuid ?? invite.id}>
                  <span>
                    <strong>{invite.enterprise_name ?? "Empresa"}</strong>
                    <span className="muted"> · {invite.sender_name ?? "Alguém"}</span>
                  </span>
                  <button
                    type="button"
                    className="primary"
                    onClick={() =>
                      void acceptInvite(invite.enterprise_id, user?.id ?? 0).then(() =>
                        invites.refetch(),
                      )
                    }
                  >
                    {t("accept_text")}
                  </button>
                </li>
              ))}
            </ul>
          </section>
        )}
      </aside>
    </div>
  );
}
