// Messages shown as groups: one author's messages within 5 minutes of the group's first one,
// system messages alone, groups split by calendar day.
import type { Message } from "../api/types";

export const GROUP_WINDOW_MS = 5 * 60 * 1000;

export interface MessageGroup {
  key: string;
  authorId: number | null;
  system: boolean;
  messages: Message[];
  /** Index in the flat list of the group's first and last messages. */
  firstIndex: number;
  lastIndex: number;
}

export interface DayGroups {
  day: string;
  groups: MessageGroup[];
}

function time(message: Message): number {
  return new Date(message.sent_at).getTime();
}

function joins(group: MessageGroup, message: Message): boolean {
  if (group.system || message.system) return false;
  const authorId = message.author?.id ?? null;
  if (authorId === null || authorId !== group.authorId) return false;
  const gap = time(message) - time(group.messages[0]);
  return gap >= 0 && gap <= GROUP_WINDOW_MS;
}

function dayOf(message: Message): string {
  const date = new Date(message.sent_at);
  return `${date.getFullYear()}-${date.getMonth() + 1}-${date.getDate()}`;
}

export function groupMessages(messages: readonly Message[]): MessageGroup[] {
  const groups: MessageGroup[] = [];
  messages.forEach((message, index) => {
    const last = groups[groups.length - 1];
    if (last && dayOf(last.messages[0]) === dayOf(message) && joins(last, message)) {
      last.messages.push(message);
      last.lastIndex = index;
      return;
    }
    groups.push({
      key: String(message.id),
      authorId: message.author?.id ?? null,
      system: Boolean(message.system),
      messages: [message],
      firstIndex: index,
      lastIndex: index,
    });
  });
  return groups;
}

export function splitByDay(groups: readonly MessageGroup[]): DayGroups[] {
  const days: DayGroups[] = [];
  for (const group of groups) {
    const day = dayOf(group.messages[0]);
    const last = days[days.length - 1];
    if (last && last.day === day) last.groups.push(group);
    else days.push({ day, groups: [group] });
  }
  return days;
}

/**
 * The unread divider: with `unread` above 0 and at least that many messages loaded, the first
 * unread message is `unread` places from the end; the divider shows only when that message
 * starts a group. Answers the id of the group it precedes, or null.
 */
export function unreadDividerGroup(
  groups: readonly MessageGroup[],
  loadedCount: number,
  unread: number,
): string | null {
  if (!(unread > 0) || loadedCount < unread) return null;
  const firstUnread = loadedCount - unread;
  const group = groups.find((candidate) => candidate.firstIndex === firstUnread);
  return group ? group.key : null;
}
