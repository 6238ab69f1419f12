// Reactions: a user toggles themself in one emoji's list; an emptied emoji disappears.
import type { ReactingUser, Reactions } from "../api/types";

export function toggleReaction(
  reactions: Reactions | null | undefined,
  emoji: string,
  user: ReactingUser,
): Reactions {
  const next: Reactions = { ...(reactions ?? {}) };
  const users = next[emoji] ?? [];
  if (users.some((entry) => entry.id === user.id)) {
    const left = users.filter((entry) => entry.id !== user.id);
    if (left.length) next[emoji] = left;
    else delete next[emoji];
  } else {
    next[emoji] = [...users, { id: user.id, name: user.name }];
  }
  return next;
}

/** "Ana e Você reagiu com 👍", "A, B, C e mais 3 reagiu com 👍". */
export function reactionTooltip(
  users: readonly ReactingUser[],
  userId: number,
  emoji: string,
): string {
  const names = users.map((user) => (user.id === userId ? "Você" : user.name));
  let joined: string;
  if (names.length <= 1) joined = names[0] ?? "";
  else if (names.length === 2) joined = `${names[0]} e ${names[1]}`;
  else if (names.length <= 5)
    joined = `${names.slice(0, -1).join(", ")} e ${names[names.length - 1]}`;
  else joined = `${names.slice(0, 4).join(", ")} e mais ${names.length - 4}`;
  return `${joined} reagiu com ${emoji}`;
}

export const QUICK_REACTIONS = ["👍", "❤️", "😂"] as const;

export const HIDDEN_EMOJI_IDS = [
  "middle_finger",
  "face_with_symbols_on_mouth",
  "gun",
  "skull_and_crossbones",
  "syringe",
  "drop_of_blood",
  "coffin",
  "pile_of_poo",
  "bomb",
  "knife",
  "axe",
  "anatomical_heart",
  "lungs",
] as const;

export const RECENT_EMOJI_KEY = "chat:emoji-recently-used";
export const RECENT_EMOJI_MAX = 24;

export function withRecent(recent: readonly string[], id: string): string[] {
  return [id, ...recent.filter((entry) => entry !== id)].slice(0, RECENT_EMOJI_MAX);
}
