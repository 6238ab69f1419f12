// What each card change sends: the status variants, the due-date forms, the priority toggle
// and the body of a new card. Pure, so every view sends the same thing.
import { toServiceDate, toServiceDateTime } from "../../i18n/dates";
import type { CardStatus } from "../cards";
import { normalisePriority } from "../priority";

export interface StatusChange {
  date_conclusion: string | null;
  progress: string | null;
  /** Translation key of the success toast. */
  labelKey: string;
}

/**
 * The fields sent for a status: pending clears both instants, in progress sets `progress`,
 * completed sets `date_conclusion`. Board and detail write local time `yyyy-MM-dd HH:mm:ss`;
 * subtask and checklist rows send ISO 8601 (`iso`).
 */
export function statusChange(target: CardStatus, now: Date, iso = false): StatusChange {
  const instant = iso ? now.toISOString() : toServiceDateTime(now);
  switch (target) {
    case "pending":
      return { date_conclusion: null, progress: null, labelKey: "task_reopened_successfully" };
    case "in_progress":
      return {
        date_conclusion: null,
        progress: instant,
        labelKey: "task_in_progress_successfully",
      };
    case "completed":
      return {
        date_conclusion: instant,
        progress: null,
        labelKey: "task_completed_successfully",
      };
  }
}

/**
 * The due date sent for a picked day: at the current time of day, `yyyy-MM-dd HH:mm:ss`; from
 * the list view's date cell the day alone, `dd-MM-yyyy`.
 */
export function dueDateValue(day: Date, now: Date, form: "board" | "list-cell" = "board"): string {
  if (form === "list-cell") {
    const [year, month, date] = toServiceDate(day).split("-");
    return `${date}-${month}-${year}`;
  }
  const at = new Date(day);
  at.setHours(now.getHours(), now.getMinutes(), now.getSeconds(), 0);
  return toServiceDateTime(at);
}

/** The body of the dates request for a picked day (null clears the due date). */
export function dueDateBody(due: string | null) {
  return { start_date: null, end_date: null, date: null, due_date: due };
}

/** Choosing the priority the card already has clears it. */
export function nextPriority(current: unknown, chosen: string | null): string | null {
  const now = normalisePriority(current);
  const next = normalisePriority(chosen);
  return next !== null && next === now ? null : next;
}

/** The day part of a due date (`date`), or null. */
export function dayOf(dueDate: string | null): string | null {
  if (!dueDate) return null;
  const day = dueDate.split(" ")[0];
  return day === "" ? null : day;
}
