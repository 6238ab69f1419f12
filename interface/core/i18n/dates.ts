// The one place dates and times are formatted for the user and for the service. The numeric
// forms are the same in both languages; month names follow the interface language.
import { format, isValid, parseISO } from "date-fns";
import { enUS, ptBR, type Locale } from "date-fns/locale";
import i18next from "i18next";
import { languageForRequests, type Language } from "./languages";

export const DATE_PATTERNS = {
  date: "dd/MM/yyyy",
  dateTime: "dd/MM/yyyy HH:mm",
  time: "HH:mm",
  dayMonth: "dd/MM",
  dayMonthShortYear: "dd/MM/yy",
  dayShortMonth: "dd MMM",
  shortDateTime: "dd MMM yyyy, HH:mm",
  serviceDate: "yyyy-MM-dd",
  serviceDateTime: "yyyy-MM-dd HH:mm:ss",
} as const;

export type DatePattern = keyof typeof DATE_PATTERNS;
export type DateInput = Date | string | number | null | undefined;

const LOCALES: Record<Language, Locale> = { "pt-BR": ptBR, en: enUS };

export function dateLocale(lng: string | undefined = i18next.language): Locale {
  return LOCALES[languageForRequests(lng)];
}

/**
 * A Date from what the service or a picker hands over, or null when it is not a date.
 * Texts are read as ISO 8601; a date without an offset ("2026-03-09", "2026-03-09 14:05:00")
 * is a local date, never shifted through UTC.
 */
export function toDate(input: DateInput): Date | null {
  if (input === null || input === undefined || input === "") return null;
  const date =
    input instanceof Date
      ? input
      : typeof input === "number"
        ? new Date(input)
        : parseISO(input.trim());
  return isValid(date) ? date : null;
}

/** The input in one of the fixed patterns; empty text for an absent or unreadable date. */
export function formatAs(pattern: DatePattern, input: DateInput, lng?: string): string {
  const date = toDate(input);
  return date ? format(date, DATE_PATTERNS[pattern], { locale: dateLocale(lng) }) : "";
}

export const formatDate = (input: DateInput) => formatAs("date", input);
export const formatDateTime = (input: DateInput) => formatAs("dateTime", input);
export const formatTime = (input: DateInput) => formatAs("time", input);
export const formatDayMonth = (input: DateInput) => formatAs("dayMonth", input);
export const formatDayShortMonth = (input: DateInput, lng?: string) =>
  formatAs("dayShortMonth", input, lng);
export const formatShortDateTime = (input: DateInput, lng?: string) =>
  formatAs("shortDateTime", input, lng);
/** "yyyy-MM-dd", as the service takes dates. */
export const toServiceDate = (input: DateInput) => formatAs("serviceDate", input);
/** "yyyy-MM-dd HH:mm:ss", as the service takes dates with a time. */
export const toServiceDateTime = (input: DateInput) => formatAs("serviceDateTime", input);
