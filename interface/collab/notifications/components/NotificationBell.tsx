// The bell of the sidebar: a red dot while pushed notifications wait, and the popover with the
// newest eight notifications, filters, row menus and the header actions.
import "./notifications.css";
import { useEffect, useMemo, useRef, useState } from "react";
import { useTranslation } from "react-i18next";
import { Link } from "react-router";
import { useEnterpriseContext } from "../../../core/organisation/EnterpriseProvider";
import { notify } from "../../../core/shell/toast";
import { newestFirst, shownCount } from "../logic/display";
import { useNotificationUserContext } from "../hooks/NotificationUserProvider";
import { useNotificationList } from "../hooks/useNotifications";
import { useRowActions } from "../hooks/useRowActions";
import { useInboxPanel } from "./InboxPanel";
import { NotificationRow } from "./NotificationRow";

type Filter = "all" | "unread" | "archived";
const SHOWN = 8;

export function NotificationBell({ expanded }: { expanded: boolean }) {
  const { t } = useTranslation();
  const { enterprise } = useEnterpriseContext();
  const centre = useNotificationUserContext();
  const enterpriseUuid = enterprise?.uuid ?? null;
  const [open, setOpen] = useState(false);
  const [filter, setFilter] = useState<Filter>("all");
  const [filterMenu, setFilterMenu] = useState(false);
  const inbox = useNotificationList("inbox", enterpriseUuid, expanded || open);
  const archived = useNotificationList("archived", enterpriseUuid, filter === "archived" && open);
  const rows = useRowActions({
    enterpriseUuid,
    onRead: centre.decrementUnreadCount,
    onOpened: () => setOpen(false),
  });
  const inboxPanel = useInboxPanel();
  const box = useRef<HTMLDivElement>(null);

  useEffect(() => {
    if (!open) return;
    const away = (event: MouseEvent) => {
      if (box.current && !box.current.contains(event.target as Node)) setOpen(false);
    };
    document.addEventListener("mousedown", away);
    return () => document.removeEventListener("mousedown", away);
  }, [open]);

  const source = filter === "archived" ? archived.data?.data : inbox.data?.data;
  const shown = useMemo(() => {
    const list = newestFirst(source ?? []).filter((n) => !rows.readIds.has(n.id));
    return (filter === "unread" ? list.filter((n) => !n.verified) : list).slice(0, SHOWN);
  }, [source, filter, rows.readIds]);
  const unreadInbox = (inbox.data?.data ?? []).filter(
    (n) => !n.verified && !rows.readIds.has(n.id),
  ).length;

  const markAll = () =>
    rows.changes.markAllRead.mutate(undefined, {
      onSuccess: () => {
        centre.resetUnreadCount();
        rows.clearReadIds();
      },
      onError: () => notify.error("Erro ao marcar todas como lidas"),
    });

  const filterLabel: Record<Filter, string> = {
    all: "Lidas e não lidas",
    unread: "Não lidas",
    archived: t("archived"),
  };

  return (
    <div className="notification-bell" ref={box}>
      <button
        type="button"
        className="icon-button bell-button"
        aria-label={t("text_notification")}
        aria-expanded={open}
        onClick={() => setOpen((was) => !was)}
      >
        <span aria-hidden="true">🔔</span>
        {centre.unreadCount > 0 && <span className="bell-dot" data-testid="bell-dot" />}
      </button>
      {open && (
        <section className="notification-popover panel" aria-label={t("text_notification")}>
          <header className="notification-header">
            <h2>
              {filter === "archived" ? t("archived") : t("inbox")}
              {unreadInbox > 0 && (
                <span className="notification-count">{shownCount(unreadInbox)}</span>
              )}
            </h2>
            <div className="notification-header-actions">
            <button
              type="button"
              className="icon-button inbox-pin"
              aria-label="Fixar caixa de entrada"
              title="Fixar caixa de entrada"
              onClick={() => {
                inboxPanel.setPinned(true);
                inboxPanel.setOpen(true);
                setOpen(false);
              }}
            >
              📌
            </button>
            <div className="notification-filter">
              <button
                type="button"
                className="icon-button"
                aria-label="Filtrar notificações"
                aria-haspopup="menu"
                aria-expanded={filterMenu}
                onClick={() => setFilterMenu((was) => !was)}
              >
                <span aria-hidden="true">☰</span>
              </button>
              {filterMenu && (
                <div className="notification-popover menu" role="menu" aria-label="Filtrar">
                  <p className="menu-title">Filtrar</p>
                  {(Object.keys(filterLabel) as Filter[]).map((f) => (
                    <button
                      key={f}
                      type="button"
                      role="menuitemradio"
                      aria-checked={filter === f}
                      onClick={() => {
                        setFilter(f);
                        setFilterMenu(false);
                      }}
                    >
                      {filterLabel[f]}
                    </button>
                  ))}
                </div>
              )}
            </div>
            </div>
          </header>
          {filter !== "archived" && (unreadInbox > 0 || shown.length > 0) && (
            <div className="notification-toolbar">
              {unreadInbox > 0 && (
                <button type="button" className="link-button" onClick={markAll}>
                  {t("mark_all_as_read")}
                </button>
              )}
              {shown.length > 0 && (
                <button
                  type="button"
                  className="link-button"
                  onClick={() => rows.changes.archiveAll.mutate()}
                >
                  {t("archive_all", "Arquivar tudo")}
                </button>
              )}
            </div>
          )}
          {shown.length === 0 ? (
            <p className="notification-empty">{t("no_notifications_found")}</p>
          ) : (
            <ul className="notification-list">
              {shown.map((n) => (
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
          {enterpriseUuid && (
            <footer className="notification-footer">
              <Link to={`/c/${enterpriseUuid}/notification`} onClick={() => setOpen(false)}>
                {t("view_more")}
              </Link>
            </footer>
          )}
        </section>
      )}
    </div>
  );
}
