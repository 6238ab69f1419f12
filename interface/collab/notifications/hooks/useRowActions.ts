// What the popover and the inbox panel do with a row: open it (an unread one counts as read at
// once and is marked 500 ms later), mark it read, archive or unarchive it.
import { useCallback, useEffect, useRef, useState } from "react";
import { useNavigate, useSearchParams } from "react-router";
import { notify } from "../../../core/shell/toast";
import type { NotificationRecord } from "../api/types";
import { targetOf } from "../logic/targets";
import { useNotificationChanges } from "./useNotifications";

export const MARK_READ_DELAY_MS = 500;

export function useRowActions(options: {
  enterpriseUuid: string | null;
  /** The centre's count goes down with a row read from the popover, not from the panel. */
  onRead?: () => void;
  /** The panel opens a card over the current page; the popover goes to the board. */
  cardOverPage?: boolean;
  /** The panel never opens invitations. */
  opensInvitations?: boolean;
  onOpened?: () => void;
}) {
  const { enterpriseUuid, onRead, cardOverPage = false, opensInvitations = true, onOpened } =
    options;
  const navigate = useNavigate();
  const [, setParams] = useSearchParams();
  const changes = useNotificationChanges();
  const [readIds, setReadIds] = useState<ReadonlySet<number>>(new Set());
  const timers = useRef<ReturnType<typeof setTimeout>[]>([]);
  useEffect(() => () => timers.current.forEach(clearTimeout), []);

  const countAsRead = useCallback(
    (n: NotificationRecord) => {
      setReadIds((was) => new Set(was).add(n.id));
      onRead?.();
    },
    [onRead],
  );

  const open = useCallback(
    (n: NotificationRecord) => {
      if (!n.verified && !readIds.has(n.id)) {
        countAsRead(n);
        timers.current.push(
          setTimeout(() => changes.markRead.mutate(n.id), MARK_READ_DELAY_MS),
        );
      }
      const target = targetOf(n, enterpriseUuid);
      if (target.kind === "card") {
        if (cardOverPage) {
          setParams((was) => {
            const next = new URLSearchParams(was);
            for (const name of ["open_subtask", "tab", "relation_view", "relation_from_title"]) {
              next.delete(name);
            }
            next.set("open_task", target.cardUuid);
            return next;
          });
        } else if (enterpriseUuid) {
          navigate(`/c/${enterpriseUuid}/e/${target.environmentUuid}/t/${target.cardUuid}/k`);
        }
      } else if (target.kind === "route") {
        if (opensInvitations || target.route !== "/manage-enterprises") navigate(target.route);
      }
      onOpened?.();
    },
    [readIds, countAsRead, changes.markRead, enterpriseUuid, cardOverPage, setParams, navigate,
      opensInvitations, onOpened],
  );

  const markRead = useCallback(
    (n: NotificationRecord) => {
      changes.markRead.mutate(n.id, {
        onSuccess: () => countAsRead(n),
        onError: () => notify.error("Erro ao marcar como lida"),
      });
    },
    [changes.markRead, countAsRead],
  );

  return {
    readIds,
    clearReadIds: () => setReadIds(new Set()),
    open,
    markRead,
    archive: (n: NotificationRecord) => changes.archive.mutate(n.id),
    unarchive: (n: NotificationRecord) => changes.unarchive.mutate(n.id),
    changes,
  };
}
