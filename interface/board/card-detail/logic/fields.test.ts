import { describe, expect, it } from "vitest";
import {
  dueDateReading,
  LABEL_COLOURS,
  maskPhone,
  randomLabelColour,
  whatsappAddress,
} from "./fields";

describe("phone mask", () => {
  it.each([
    ["", ""],
    ["1", "1"],
    ["11", "11"],
    ["119", "(11) 9"],
    ["119876", "(11) 9876"],
    ["1198765", "(11) 9876-5"],
    ["1133334444", "(11) 3333-4444"],
    ["11987654321", "(11) 98765-4321"],
    // A twelfth digit is dropped; anything but digits is ignored.
    ["119876543210", "(11) 98765-4321"],
    ["(11) 98765-4321", "(11) 98765-4321"],
    ["ab11c9", "(11) 9"],
  ])("%j → %j", (typed, shown) => {
    expect(maskPhone(typed)).toBe(shown);
  });

  it.each([
    ["(11) 98765-4321", "https://wa.me/5511987654321"],
    ["(11) 3333-4444", "https://wa.me/551133334444"],
    ["(11) 3333-444", null],
    [null, null],
  ])("WhatsApp for %j", (phone, address) => {
    expect(whatsappAddress(phone)).toBe(address);
  });
});

describe("due date reading", () => {
  const now = new Date(2026, 2, 10, 15, 0);
  it.each([
    ["2026-03-10 09:00:00", "today"],
    ["2026-03-11", "tomorrow"],
    ["2026-03-09", "yesterday"],
    ["2026-04-01", "day"],
  ])("%s reads %s", (due, kind) => {
    expect(dueDateReading(due, now)?.kind).toBe(kind);
  });
  it("shows the day as dd/MM/yyyy and nothing without a date", () => {
    expect(dueDateReading("2026-04-01", now)?.text).toBe("01/04/2026");
    expect(dueDateReading(null, now)).toBeNull();
  });
});

it("draws label colours from the eight", () => {
  expect(randomLabelColour(() => 0)).toBe("#d32f2f");
  expect(randomLabelColour(() => 0.999)).toBe("#c2185b");
  expect(LABEL_COLOURS).toHaveLength(8);
});
