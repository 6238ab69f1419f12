// The notifications page of an organisation: the invitations addressed to the user, then every
// notification with filters (all, unread, archived), opened, marked read and archived one by one
// or all at once, page after page.
import "../components/notifications.css";
import { useQueries } from "@tanstack/react-query";
import { useMemo, useState } from "react";
import { useTranslation } from "react-i18next";
import { useParams } from "react-router";
import { notify } from "../../../core/shell/toast";
import { usePageTitle } from "../../../core/shell/usePageTitle";
import { notificationKeys } from "../api/keys";
import { fetchNotifications } from "../api/requests";
import { InvitationList } from "../components/InvitationList";
import { NotificationRow } from "../components/NotificationRow";
import { shownCount } from "../logic/display";
import { pageRows, PAGE_FILTERS, statusOf, type PageFilter } from "../logic/pageRows";
import { useInvitationAnswer } from "../hooks/useInvitationAnswer";
import { useInvitations } from "../hooks/useInvitations";
import { useNotificationUserContext } from "../hooks/NotificationUserProvider";
import { useNotificationList } from "../hooks/useNotifications";
import { useRowActions } from "../hooks/useRowActions";

function usePages(filter: PageFilter, count: number, enterpriseUuid: string | null) {
  const status = statusOf(filter);
  return useQueries({
    queries: Array.from({ length: count }, (_, index) => ({
      queryKey: notificationKeys.list(index + 1, status, enterpriseUuid),
      queryFn: () => fetchNotifications(index + 1, status, enterpriseUuid),
    })),
  });
}

export default function NotificationsPage() {
  const { t } = useTranslation();
  const { enterprise_id: enterpriseUuid = null } = useParams();
  usePageTitle(t("my_notifications"));
  const centre = useNotificationUserContext();
  const [filter, setFilter] = useState<PageFilter>("all");
  const [pageCount, setPageCount] = useState(1);
  const pages = usePages(filter, pageCount, enterpriseUuid);
  const inbox = useNotificationList("inbox", enterpriseUuid);
  const invitations = useInvitations();
  const answer = useInvitationAnswer(invitations);
  const rows = useRowActions({ enterpriseUuid, onRead: centre.decrementUnreadCount });

  const list = useMemo(
    () => pageRows(pages.map((page) => page.data?.data), filter, rows.readIds),
    [pages, filter, rows.readIds],
  );
  const last = pages[pages.length - 1]?.data;
  const hasMore = last !== undefined && last.current_page < last.last_page;
  const loading = pages.some((page) => page.isPending);
  const unreadInbox = (inbox.data?.data ?? []).filter(
    (n) => !n.verified && !rows.readIds.has(n.id),
  ).length;

  const choose = (next: PageFilter) => {
    setFilter(next);
    setPageCount(1);
  };
  const markAll = () =>
    rows.changes.markAllRead.mutate(undefined, {
      onSuccess: () => {
        centre.resetUnreadCount();
        rows.clearReadIds();
      },
      onError: () => notify.error("Erro ao marcar todas como lidas"),
    });
  const filterLabel: Record<PageFilter, string> = {
    all: "Lidas e não lidas",
    unread: "Não lidas",
    archived: t("archived"),
  };

  return (
    <main className="notifications-page">
      <header className="notifications-page-header">
        <h1>{t("my_notifications")}</h1>
      </header>

      {invitations.invites.length > 0 && (
        <section className="notifications-page-section" aria-label={t("invites_text")}>
          <h2>{t("invites_text")}</h2>
          <InvitationList invites={invitations.invites} actions={invitations} />
        </section>
      )}

      <section className="notifications-page-section" aria-label={t("text_notification")}>
        <div className="notifications-page-toolbar">
          <div className="inbox-tabs" role="tablist" aria-label="Filtrar notificações">
            {PAGE_FILTERS.map((f) => (
              <button
                key={f}
                type="button"
                role="tab"
                aria-selected={filter === f}
                onClick={() => choose(f)}
              >
                {filterLabel[f]}
                {f === "unread" && unreadInbox > 0 && (
                  <span className="notification-count">{shownCount(unreadInbox)}</span>
                )}
              </button>
            ))}
          </div>
          <div className="notification-header-actions">
            {filter !== "archived" && unreadInbox > 0 && (
              <button type="button" className="link-button" onClick={markAll}>
                {t("mark_all_as_read")}
              </button>
            )}
            {filter !== "archived" && list.length > 0 && (
              <button
                type="button"
                className="link-button"
                onClick={() => rows.changes.archiveAll.mutate()}
              >
                {t("archive_all", "Arquivar tudo")}
              </button>
            )}
            {filter === "archived" && list.length > 0 && (
              <button
                type="button"
                className="link-button"
                onClick={() => rows.changes.unarchiveAll.mutate()}
              >
                {t("unarchive_all")}
              </button>
            )}
          </div>
        </div>
        {list.length === 0 && !loading ? (
          <div className="notification-empty">
            {filter === "archived" ? (
              <p>{t("no_archived_notifications")}</p>
            ) : (
              <>
                <p>{t("no_notifications_found")}</p>
                <p className="muted">{t("inbox_empty_description")}</p>
              </>
            )}
          </div>
        ) : (
          <ul className="notification-list notifications-page-list">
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
        {hasMore && (
          <div className="notifications-page-more">
            <button
              type="button"
              className="button"
              disabled={loading}
              onClick={() => setPageCount((was) => was + 1)}
            >
              {t("view_more")}
            </button>
          </div>
        )}
      </section>
    </main>
  );
}
