import { describe, expect, it } from "vitest";
import { formatAs, toDate, toServiceDate, toServiceDateTime, type DatePattern } from "./dates";

// 9 March 2026, 14:05:07 local time: single-digit day and month show the zero padding.
const moment = new Date(2026, 2, 9, 14, 5, 7);

describe("fixed patterns", () => {
  it.each<[DatePattern, string, string]>([
    ["date", "pt-BR", "09/03/2026"],
    ["date", "en", "09/03/2026"],
    ["dateTime", "en", "09/03/2026 14:05"],
    ["time", "pt-BR", "14:05"],
    ["dayMonth", "en", "09/03"],
    ["dayShortMonth", "pt-BR", "09 mar"],
    ["dayShortMonth", "en", "09 Mar"],
    ["shortDateTime", "pt-BR", "09 mar 2026, 14:05"],
    ["shortDateTime", "en", "09 Mar 2026, 14:05"],
    ["serviceDate", "en", "2026-03-09"],
    ["serviceDateTime", "pt-BR", "2026-03-09 14:05:07"],
  ])("%s in %s reads %s", (pattern, lng, expected) => {
    expect(formatAs(pattern, moment, lng)).toBe(expected);
  });
});

describe("reading dates", () => {
  it.each([
    ["a service date is that local day", "2026-03-09", "09/03/2026 00:00"],
    ["a service date and time is local", "2026-03-09 14:05:07", "09/03/2026 14:05"],
    ["ISO with T", "2026-03-09T14:05:07", "09/03/2026 14:05"],
    ["surrounding blanks", " 2026-03-09 ", "09/03/2026 00:00"],
  ])("%s", (_case, input, expected) => {
    expect(formatAs("dateTime", input)).toBe(expected);
  });

  it.each([null, undefined, "", "not a date", "2026-13-40", Number.NaN])(
    "%s is no date and formats as empty text",
    (input) => {
      expect(toDate(input)).toBeNull();
      expect(formatAs("date", input)).toBe("");
    },
  );

  it("sends back exactly the day it read", () => {
    expect(toServiceDate("2026-03-09")).toBe("2026-03-09");
    expect(toServiceDateTime("2026-12-31 23:59:59")).toBe("2026-12-31 23:59:59");
  });
});
