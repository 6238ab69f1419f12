// The inbox panel: a 400 px panel at the right edge with the inbox (and the pending invitations)
// and the archived notifications. Pages outside an organisation open it from a bell in their
// corner (with a dot while page 1 holds an unread notification) and it slides in over the page;
// inside an organisation it opens from the bell popover and can be pinned, staying beside the
// pages (which give up its width) and across reloads.
import "./notifications.css";
import { createContext, useCallback, useContext, useEffect, useMemo, useState, type ReactNode } from "react";
import { useTranslation } from "react-i18next";
import { useLocation } from "react-router";
import { reserveRight } from "../../../core/layout/reservedSpace";
import { useAuth } from "../../../core/session/AuthProvider";
import { newestFirst, shownCount } from "../logic/display";
import {
  isOrganisationPage,
  panelMode,
  readPinned,
  reservedWidth,
  writePinned,
  type PanelMode,
} from "../logic/pinnedInbox";
import { useInvitations } from "../hooks/useInvitations";
import { useNotificationList } from "../hooks/useNotifications";
import { useRowActions } from "../hooks/useRowActions";
import { InvitationList } from "./InvitationList";
import { NotificationRow } from "./NotificationRow";
import { useInvitationAnswer } from "../hooks/useInvitationAnswer";

interface InboxPanelState {
  open: boolean;
  setOpen: (open: boolean) => void;
  pinned: boolean;
  setPinned: (pinned: boolean) => void;
}

const InboxPanelContext = createContext<InboxPanelState | null>(null);

/** Pages outside an organisation that show the bell. */
function isOutsidePage(pathname: string): boolean {
  return pathname === "/manage-enterprises";
}

export function InboxPanelProvider({ children }: { children: ReactNode }) {
  // A pinned panel was open when the window was last left: it opens again.
  const [pinned, setPinnedState] = useState(readPinned);
  const [open, setOpen] = useState(pinned);
  const { user } = useAuth();
  const { pathname } = useLocation();
  const setPinned = useCallback((next: boolean) => {
    writePinned(next);
    setPinnedState(next);
  }, []);
  const mode = panelMode({
    open: open && Boolean(user),
    pinned,
    insideOrganisation: isOrganisationPage(pathname),
  });
  useEffect(() => {
    reserveRight(reservedWidth(mode));
    return () => reserveRight(0);
  }, [mode]);
  const value = useMemo(() => ({ open, setOpen, pinned, setPinned }), [open, pinned, setPinned]);
  return (
    <InboxPanelContext.Provider value={value}>
      {children}
      {user && isOutsidePage(pathname) && <InboxBell />}
      {mode !== "closed" && <InboxPanel mode={mode} />}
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

function InboxPanel({ mode }: { mode: PanelMode }) {
  const { t } = useTranslation();
  const { setOpen, pinned, setPinned } = useInboxPanel();
  const { pathname } = useLocation();
  const [tab, setTab] = useState<"inbox" | "archived">("inbox");
  const inbox = useNotificationList("inbox", null);
  const archived = useNotificationList("archived", null, tab === "archived");
  const invitations = useInvitations();
  const answer = useInvitationAnswer(invitations);
  const rows = useRowActions({
    enterpriseUuid: null,
    cardOverPage: true,
    opensInvitations: false,
    // A pinned panel stays where it is while its rows are opened.
    onOpened: () => {
      if (mode !== "pinned") setOpen(false);
    },
  });
  const list = newestFirst((tab === "inbox" ? inbox.data?.data : archived.data?.data) ?? []);
  const unread = (inbox.data?.data ?? []).filter((n) => !n.verified && !rows.readIds.has(n.id));
  const close = () => {
    setOpen(false);
    if (pinned) setPinned(false);
  };

  const panel = (
    <aside
      className={`inbox-panel${mode === "pinned" ? " pinned" : ""}`}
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
        <div className="notification-header-actions">
          {isOrganisationPage(pathname) && (
            <button
              type="button"
              className={`icon-button inbox-pin${pinned ? " active" : ""}`}
              aria-pressed={pinned}
              aria-label={pinned ? "Desafixar caixa de entrada" : "Fixar caixa de entrada"}
              title={pinned ? "Desafixar caixa de entrada" : "Fixar caixa de entrada"}
              onClick={() => setPinned(!pinned)}
            >
              📌
            </button>
          )}
          <button type="button" className="icon-button" aria-label={t("close_text")} onClick={close}>
            ✕
          </button>
        </div>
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
              invitation={answer(n)}
            />
          ))}
        </ul>
      )}
      {tab === "inbox" && invitations.invites.length > 0 && (
        <section className="inbox-invites" aria-label={t("invites_text")}>
          <h3>{t("invites_text")}</h3>
          <InvitationList invites={invitations.invites} actions={invitations} />
        </section>
      )}
    </aside>
  );

  if (mode === "pinned") return panel;
  return (
    <div className="inbox-overlay" onMouseDown={() => setOpen(false)}>
      {panel}
    </div>
  );
}
