// Service timestamps and leniently typed dates.
import { isValid, parseISO } from "date-fns";
import { isAbsent } from "./values";

const SIX_DIGIT_FRACTION = /\.\d{6}Z$/;

/** The service writes microseconds ("…00.000000Z"); they are dropped before parsing. */
export function trimServiceFraction(text: string): string {
  return text.trim().replace(SIX_DIGIT_FRACTION, "Z");
}

/** A Date from an ISO 8601 service timestamp, or null. */
export function parseServiceTimestamp(value: unknown): Date | null {
  if (typeof value !== "string" || isAbsent(value)) return null;
  const date = parseISO(trimServiceFraction(value));
  return isValid(date) ? date : null;
}

function dayOf(year: number, month: number, day: number): Date | null {
  if (month < 1 || month > 12 || day < 1 || day > 31) return null;
  const date = new Date(year, month - 1, day);
  // 31/02 rolls over into March: not a date.
  return date.getFullYear() === year && date.getMonth() === month - 1 && date.getDate() === day
    ? date
    : null;
}

/**
 * Due dates and similar: ISO 8601 first; else the part before the first space, split by "/"
 * (or "-"), read year-month-day when the first part has four digits, else day-month-year.
 */
export function readLenientDate(value: unknown): Date | null {
  if (value instanceof Date) return isValid(value) ? value : null;
  const iso = parseServiceTimestamp(value);
  if (iso) return iso;
  if (typeof value !== "string" || isAbsent(value)) return null;
  const head = value.trim().split(" ")[0];
  let parts = head.split("/");
  if (parts.length !== 3) parts = head.split("-");
  if (parts.length !== 3 || !parts.every((part) => /^\d+$/.test(part))) return null;
  const [a, b, c] = parts.map(Number);
  return parts[0].length === 4 ? dayOf(a, b, c) : dayOf(c, b, a);
}
