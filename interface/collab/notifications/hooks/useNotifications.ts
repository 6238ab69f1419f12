// The notification lists and the changes to them. Every successful change refreshes every list.
import { useMutation, useQuery, useQueryClient } from "@tanstack/react-query";
import { notificationKeys } from "../api/keys";
import {
  archiveAll,
  archiveNotification,
  fetchNotifications,
  markAllRead,
  markRead,
  unarchiveAll,
  unarchiveNotification,
} from "../api/requests";
import type { NotificationStatus } from "../api/types";

export function useNotificationList(
  status: NotificationStatus,
  enterpriseUuid: string | null,
  enabled = true,
) {
  return useQuery({
    queryKey: notificationKeys.list(1, status, enterpriseUuid),
    queryFn: () => fetchNotifications(1, status, enterpriseUuid),
    enabled,
  });
}

function useChange<V>(change: (variables: V) => Promise<void>) {
  const queryClient = useQueryClient();
  return useMutation({
    mutationFn: change,
    onSuccess: () => queryClient.invalidateQueries({ queryKey: notificationKeys.all }),
  });
}

export function useNotificationChanges() {
  return {
    markRead: useChange(markRead),
    markAllRead: useChange(() => markAllRead()),
    archive: useChange(archiveNotification),
    unarchive: useChange(unarchiveNotification),
    archiveAll: useChange(() => archiveAll()),
    unarchiveAll: useChange(() => unarchiveAll()),
  };
}
