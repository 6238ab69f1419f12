// Request functions of the notifications feature: each answers the reply's useful part or throws
// the service error record.
import { api } from "../../../core/api/client";
import { bodyOf } from "../../../core/api/request";
import type { InviteList } from "../logic/invites";
import type {
  NotificationPage,
  NotificationPreferences,
  NotificationStatus,
} from "./types";

export async function fetchNotifications(
  page: number,
  status: NotificationStatus,
  enterpriseUuid: string | null,
): Promise<NotificationPage> {
  const params: Record<string, unknown> = { page };
  if (status !== "all") params.status = status;
  if (enterpriseUuid) params.enterprise_uuid = enterpriseUuid;
  return (await bodyOf(api.get<{ data: NotificationPage }>("notifications", { params }))).data;
}

const post = async (path: string) => {
  await bodyOf(api.post<unknown>(path, {}));
};

export const markRead = (id: number) => post(`notifications/${id}/verify`);
export const markAllRead = () => post("notifications/verify-all");
export const archiveNotification = (id: number) => post(`notifications/${id}/archive`);
export const unarchiveNotification = (id: number) => post(`notifications/${id}/unarchive`);
export const archiveAll = () => post("notifications/archive-all");
export const unarchiveAll = () => post("notifications/unarchive-all");

export async function fetchPreferences(enterpriseUuid: string): Promise<NotificationPreferences> {
  return bodyOf(
    api.get<NotificationPreferences>("/notification-preferences", {
      params: { enterprise_uuid: enterpriseUuid },
      headers: { "X-Enterprise-Id": enterpriseUuid },
    }),
  );
}

export async function savePreferences(
  enterpriseUuid: string,
  payload: Partial<NotificationPreferences>,
): Promise<void> {
  await bodyOf(
    api.post<unknown>("/notification-preferences", payload, {
      headers: { "X-Enterprise-Id": enterpriseUuid },
    }),
  );
}

/** The invitations addressed to the user (the members feature's list, read for the panel). */
export async function fetchInvites(userId: number): Promise<InviteList> {
  return bodyOf(api.get<InviteList>("/enterprise/invite-notification", { params: { user_id: userId } }));
}

export async function acceptInvite(enterpriseId: number | undefined, userId: number): Promise<void> {
  await bodyOf(api.post<unknown>("/enterprise/accept-invite", { enterprise_id: enterpriseId, user_id: userId }));
}
