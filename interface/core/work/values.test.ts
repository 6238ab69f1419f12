import { describe, expect, it } from "vitest";
import { chipColour, colourOrLetter, letterColour, readHexColour } from "./colours";
import { normalisePriority } from "./priority";
import { isTemporaryId, temporaryCardIds, temporaryChecklistId } from "./temporaryIds";
import { parseServiceTimestamp, readLenientDate } from "./timestamps";
import { isAbsent, readCount, readFlag, readId, sameId } from "./values";

describe("tolerant values", () => {
  it.each([
    [null, true],
    [undefined, true],
    ["", true],
    ["  ", true],
    ["undefined", true],
    ["null", true],
    [0, false],
    ["0", false],
  ])("absent(%j) is %s", (value, absent) => expect(isAbsent(value)).toBe(absent));

  it.each([
    [12, 12],
    ["12", 12],
    [" 12 ", 12],
    ["12abc", null],
    ["", null],
    [1.5, null],
    [Number.NaN, null],
    [null, null],
    [true, null],
  ])("readId(%j) is %j", (value, id) => expect(readId(value)).toBe(id));

  it.each([
    [7, "7", true],
    ["07", 7, true],
    ["abc-1", "abc-1", true],
    [" abc-1 ", "abc-1", true],
    [null, null, false],
    ["null", "null", false],
    [undefined, "", false],
    [1, 2, false],
  ])("sameId(%j, %j) is %s", (a, b, same) => expect(sameId(a, b)).toBe(same));

  it.each([
    [1, 1],
    ["1", 1],
    [true, 1],
    ["true", 1],
    [0, 0],
    [false, 0],
    [null, 0],
    ["yes", 0],
  ])("readFlag(%j) is %s", (value, flag) => expect(readFlag(value)).toBe(flag));

  it("never counts below zero", () => {
    expect([readCount(-3), readCount("4"), readCount(null), readCount("x")]).toEqual([0, 4, 0, 0]);
  });
});

describe("timestamps and dates", () => {
  it("cuts a six-digit fraction before parsing", () => {
    expect(parseServiceTimestamp("2024-05-01T12:00:00.000000Z")?.toISOString()).toBe(
      "2024-05-01T12:00:00.000Z",
    );
    expect(parseServiceTimestamp("2024-05-01T12:00:00.123456Z")?.toISOString()).toBe(
      "2024-05-01T12:00:00.000Z",
    );
    expect(parseServiceTimestamp("null")).toBeNull();
  });

  const day = (date: Date | null) =>
    date ? [date.getFullYear(), date.getMonth() + 1, date.getDate()] : null;

  it.each([
    ["12/03/2025 10:00", [2025, 3, 12]],
    ["2025-03-12", [2025, 3, 12]],
    ["2025/03/12", [2025, 3, 12]],
    ["12-03-2025", [2025, 3, 12]],
    ["12/13/2025", null],
    ["31/02/2025", null],
    ["soon", null],
    ["", null],
  ])("reads %j leniently", (text, expected) =>
    expect(day(readLenientDate(text))).toEqual(expected),
  );
});

describe("colours", () => {
  it.each([
    ["#ABC", "#aabbcc"],
    ["#3B82F6", "#3b82f6"],
    [" #3b82f6 ", "#3b82f6"],
    ["3b82f6", null],
    ["#12345", null],
    ["red", null],
    [null, null],
  ])("readHexColour(%j) is %j", (value, colour) => expect(readHexColour(value)).toBe(colour));

  it("draws unreadable colours grey and derives missing ones from the letter", () => {
    expect(chipColour("blue")).toBe("#d1d5db");
    expect(letterColour("o")).toBe("#8B5CF6");
    expect(letterColour("é")).toBe("#D1D5DB");
    expect(colourOrLetter("", "Marketing")).toBe("#06B6D4");
    expect(colourOrLetter("#FFF", "Marketing")).toBe("#ffffff");
  });
});

describe("priorities", () => {
  it.each([
    ["MÉDIA", "Média"],
    ["  media ", "Média"],
    ["Média", "Média"],
    ["urgente", "Urgente"],
    ["Critical", "Critical"],
    ["   ", null],
    [null, null],
  ])("normalises %j to %j", (value, priority) => expect(normalisePriority(value)).toBe(priority));
});

describe("temporary ids", () => {
  it("marks optimistic copies and never service ids", () => {
    const card = temporaryCardIds(0.42);
    expect(card).toEqual({ card_id: 0.42, card_pivot_id: 0.42, id: 0.42, uuid: "temp-0.42" });
    expect(temporaryChecklistId(1700000000000, () => 0.5)).toBe("temp-1700000000000-iiiiii");
    expect([card.id, card.uuid, -1700000000000, 12, "3f0c-uuid"].map(isTemporaryId)).toEqual([
      true,
      true,
      true,
      false,
      false,
    ]);
  });
});
