// What the notifications page lists: the loaded pages of one status joined (a notification that
// moved to a later page while new ones arrived is listed once), newest first, and for the unread
// filter only the ones neither read on the service nor opened here.
import type { NotificationRecord, NotificationStatus } from "../api/types";
import { newestFirst } from "./display";

export type PageFilter = "all" | "unread" | "archived";

export const PAGE_FILTERS: readonly PageFilter[] = ["all", "unread", "archived"];

/** The list the service is asked for: the unread filter reads the inbox. */
export function statusOf(filter: PageFilter): NotificationStatus {
  return filter === "archived" ? "archived" : "inbox";
}

export function pageRows(
  pages: ReadonlyArray<ReadonlyArray<NotificationRecord> | undefined>,
  filter: PageFilter,
  readHere: ReadonlySet<number>,
): NotificationRecord[] {
  const byId = new Map<number, NotificationRecord>();
  for (const page of pages) for (const n of page ?? []) if (!byId.has(n.id)) byId.set(n.id, n);
  const rows = newestFirst([...byId.values()]);
  return filter === "unread" ? rows.filter((n) => !n.verified && !readHere.has(n.id)) : rows;
}
