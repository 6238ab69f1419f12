// Who is typing, per conversation: each entry expires 5 s after its user's last typing event;
// a "stopped" event removes it at once.
import type { TypingUser } from "../api/types";

export const TYPING_EXPIRY_MS = 5000;

export type TypingByChat = Record<string, TypingUser[]>;

export interface TypingEvent {
  chatId: number;
  userId: number;
  userName: string;
  isTyping: boolean;
}

export function createTypingList(onChange: (state: TypingByChat) => void) {
  let state: TypingByChat = {};
  const timers = new Map<string, ReturnType<typeof setTimeout>>();
  const timerKey = (chatId: number, userId: number) => `${chatId}:${userId}`;

  const set = (chatId: number, users: TypingUser[]) => {
    const next = { ...state };
    if (users.length) next[String(chatId)] = users;
    else delete next[String(chatId)];
    state = next;
    onChange(state);
  };

  const remove = (chatId: number, userId: number) => {
    const key = timerKey(chatId, userId);
    const timer = timers.get(key);
    if (timer !== undefined) clearTimeout(timer);
    timers.delete(key);
    const users = state[String(chatId)] ?? [];
    if (users.some((user) => user.id === userId)) {
      set(
        chatId,
        users.filter((user) => user.id !== userId),
      );
    }
  };

  return {
    receive(event: TypingEvent) {
      if (!event.isTyping) {
        remove(event.chatId, event.userId);
        return;
      }
      const users = state[String(event.chatId)] ?? [];
      const known = users.find((user) => user.id === event.userId);
      if (!known || known.name !== event.userName) {
        const entry = { id: event.userId, name: event.userName };
        set(
          event.chatId,
          known
            ? users.map((user) => (user.id === event.userId ? entry : user))
            : [...users, entry],
        );
      }
      const key = timerKey(event.chatId, event.userId);
      const timer = timers.get(key);
      if (timer !== undefined) clearTimeout(timer);
      timers.set(
        key,
        setTimeout(() => remove(event.chatId, event.userId), TYPING_EXPIRY_MS),
      );
    },
    clearChat(chatId: number) {
      for (const user of state[String(chatId)] ?? []) remove(chatId, user.id);
    },
    dispose() {
      for (const timer of timers.values()) clearTimeout(timer);
      timers.clear();
    },
  };
}

/** The line under the composer: one name, two joined by " e ", or the count. */
export function typingText(users: readonly TypingUser[]): string | null {
  if (users.length === 0) return null;
  if (users.length === 1) return `${users[0].name} está digitando`;
  if (users.length === 2) return `${users[0].name} e ${users[1].name} estão digitando`;
  return `${users.length} pessoas estão digitando`;
}
