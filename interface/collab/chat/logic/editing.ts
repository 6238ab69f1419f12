// Editing and deleting: the author only, a message not deleted, within 5 minutes of sending.
import type { Message } from "../api/types";

export const EDIT_WINDOW_MS = 5 * 60 * 1000;
export const EDIT_TOO_LATE = "Não é mais possível editar — passou de 5 minutos";

export function withinEditWindow(message: Message, now: number = Date.now()): boolean {
  return now - new Date(message.sent_at).getTime() <= EDIT_WINDOW_MS;
}

export function canChange(message: Message, userId: number, now: number = Date.now()): boolean {
  return (
    message.author?.id === userId &&
    !message.deleted_at &&
    !message._pending &&
    typeof message.id === "number" &&
    withinEditWindow(message, now)
  );
}

export function isEditable(message: Message, userId: number, now: number = Date.now()): boolean {
  return canChange(message, userId, now) && !!message.content?.text?.trim();
}

/**
 * ArrowUp / ArrowDown among the user's editable messages: from none, the newest; from one, the
 * previous (up) or next (down); down past the newest answers null (editing ends).
 */
export function stepEditable(
  messages: readonly Message[],
  userId: number,
  current: number | string | null,
  direction: "up" | "down",
  now: number = Date.now(),
): Message | null {
  const editable = messages.filter((message) => isEditable(message, userId, now));
  if (editable.length === 0) return null;
  if (current === null) return direction === "up" ? editable[editable.length - 1] : null;
  const at = editable.findIndex((message) => message.id === current);
  if (at < 0) return direction === "up" ? editable[editable.length - 1] : null;
  if (direction === "up") return editable[Math.max(0, at - 1)];
  return editable[at + 1] ?? null;
}
