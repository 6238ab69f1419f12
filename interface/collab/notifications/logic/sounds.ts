// The sounds of the notification centre. Only a chat message rings (the chat sound, through the
// gate of soundGate.ts); other pushed notices are shown, not heard. The asset table also carries
// a ring and a chime that nothing plays.

export const CHAT_SOUND = "/SFX/dragon-studio-new-notification-3-398649.mp3";
export const RING_SOUND = "/SFX/Motorola.m4a";
export const CHIME_SOUND = "/locales/Notification.m4a";

export type PushedNotice = "chat.message.received" | "notification.received" | "user.invite.received";

/** The sound a pushed notice plays, if any. */
export function soundFor(notice: PushedNotice): string | null {
  return notice === "chat.message.received" ? CHAT_SOUND : null;
}
