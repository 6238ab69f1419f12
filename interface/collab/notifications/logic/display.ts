// How a notification row reads: its title and message from the translation table of its type
// (falling back to the context's own texts), invitations with their own texts, and its badge.
import type { TFunction } from "i18next";
import type { NotificationRecord } from "../api/types";

/** Types whose texts the tables hold under "notifications.<type>.title" / ".message". */
const KNOWN_TYPES = new Set([
  "responsable_card",
  "recurrent_card",
  "message_received",
  "promoted",
  "trash_restored",
  "due-date",
  "deadline_reached",
  "enterprise_invite",
  "card_updated",
  "role_changed",
  "card_mention",
  "comment_mention",
  "note_mention",
  "chat_mention",
]);

export function isInvitation(n: Pick<NotificationRecord, "is_invite" | "notification_type">) {
  return (
    n.is_invite || n.notification_type === "enterprise_invite" || n.notification_type === "invite"
  );
}

export interface RowTexts {
  title: string;
  message: string;
}

export function rowTexts(n: NotificationRecord, t: TFunction): RowTexts {
  const context = n.context ?? {};
  if (isInvitation(n)) {
    const name = context.enterprise_name ?? context.name ?? "Empresa";
    const sender = context.sender_name ?? "Alguém";
    return {
      title: t("notifications.enterprise_invite.title", "Convite de empresa"),
      message: t("notifications.enterprise_invite.message", {
        name,
        sender,
        defaultValue: `Você está sendo convidado para a empresa ${name}`,
      }),
    };
  }
  const type = context.type ?? "";
  if (KNOWN_TYPES.has(type)) {
    const values = { name: context.name ?? "", local: context.local?.name ?? "" };
    return {
      title: t(`notifications.${type}.title`, values),
      message: t(`notifications.${type}.message`, values),
    };
  }
  return {
    title: context.title ?? context.name ?? "Notificação",
    message: context.message ?? context.name ?? "",
  };
}

export interface Badge {
  icon: string;
  background: string;
  color: string;
}

/** Light background and text shade of each colour family. */
const FAMILIES: Record<string, { background: string; color: string }> = {
  laranja: { background: "#ffedd5", color: "#c2410c" },
  azul: { background: "#dbeafe", color: "#1d4ed8" },
  lima: { background: "#ecfccb", color: "#4d7c0f" },
  "verde-agua": { background: "#ccfbf1", color: "#0f766e" },
  roxo: { background: "#f3e8ff", color: "#7e22ce" },
  verde: { background: "#dcfce7", color: "#15803d" },
  vermelho: { background: "#fee2e2", color: "#b91c1c" },
  rosa: { background: "#fce7f3", color: "#be185d" },
  violeta: { background: "#ede9fe", color: "#6d28d9" },
  slate: { background: "#e2e8f0", color: "#334155" },
  cau: { background: "#fef3c7", color: "#b45309" },
};

const BADGES: Record<string, { family: string; icon: string }> = {
  chat: { family: "laranja", icon: "💬" },
  enterprise: { family: "azul", icon: "🏢" },
  environment: { family: "lima", icon: "▦" },
  card: { family: "verde-agua", icon: "▣" },
  message_received: { family: "azul", icon: "✉" },
  responsable_card: { family: "roxo", icon: "👤" },
  recurrent_card: { family: "verde", icon: "↻" },
  promoted: { family: "verde", icon: "⬆" },
  trash_restored: { family: "vermelho", icon: "♻" },
  deadline_reached: { family: "rosa", icon: "⏰" },
  "due-date": { family: "rosa", icon: "⏰" },
  card_updated: { family: "violeta", icon: "✎" },
  role_changed: { family: "slate", icon: "⚙" },
  enterprise_invite: { family: "cau", icon: "✉" },
  card_mention: { family: "roxo", icon: "@" },
  comment_mention: { family: "roxo", icon: "@" },
  note_mention: { family: "roxo", icon: "@" },
  chat_mention: { family: "laranja", icon: "@" },
};

export function badgeOf(n: Pick<NotificationRecord, "context" | "notification_type">): Badge {
  const entry = BADGES[n.context?.type ?? ""] ?? BADGES[n.notification_type];
  if (!entry) return { icon: "🔔", background: "#f1f5f9", color: "#64748b" };
  return { icon: entry.icon, ...FAMILIES[entry.family] };
}

/** Newest first by creation time. */
export function newestFirst(list: NotificationRecord[]): NotificationRecord[] {
  return [...list].sort((a, b) => Date.parse(b.created_at) - Date.parse(a.created_at));
}

/** A count as headers show it. */
export function shownCount(count: number): string {
  return count > 99 ? "99+" : String(count);
}
