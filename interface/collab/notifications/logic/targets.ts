// Where opening a notification leads.
import type { NotificationRecord } from "../api/types";
import { isInvitation } from "./display";

export type Target =
  | { kind: "route"; route: string }
  | { kind: "card"; environmentUuid: string; cardUuid: string }
  | { kind: "none" };

export function targetOf(n: NotificationRecord, enterpriseUuid: string | null): Target {
  if (isInvitation(n)) return { kind: "route", route: "/manage-enterprises" };
  const base = enterpriseUuid ? `/c/${enterpriseUuid}` : "";
  const route = n.context?.route;
  if (n.notification_type === "card" && n.card?.uuid && n.environment?.uuid) {
    return { kind: "card", environmentUuid: n.environment.uuid, cardUuid: n.card.uuid };
  }
  if (n.notification_type === "environment" && n.environment?.uuid && base) {
    return { kind: "route", route: `${base}/e/${n.environment.uuid}/k` };
  }
  if (n.notification_type === "chat" && base) {
    return {
      kind: "route",
      route: n.chat_id != null ? `${base}/chat/${n.chat_id}/messages` : `${base}/chat`,
    };
  }
  return route ? { kind: "route", route } : { kind: "none" };
}
