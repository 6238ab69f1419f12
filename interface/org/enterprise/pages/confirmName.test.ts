import { describe, expect, it } from "vitest";
import { confirmsName } from "./confirmName";

describe("confirmsName", () => {
  it.each([
    ["Vorn Demo", "Vorn Demo", true],
    ["  Vorn Demo  ", "Vorn Demo", true],
    ["Vorn Demo", " Vorn Demo ", true],
    ["vorn demo", "Vorn Demo", false],
    ["Vorn  Demo", "Vorn Demo", false],
    ["Vorn Dem", "Vorn Demo", false],
    ["", "", false],
    ["   ", "  ", false],
  ])("%j against %j → %s", (typed, name, expected) => {
    expect(confirmsName(typed, name)).toBe(expected);
  });
});
