import { describe, expect, it } from "vitest";
import { accountTab } from "./accountTabs";

describe("account settings tab", () => {
  it.each([
    [null, "information"],
    ["security", "security"],
    ["language", "language"],
    ["idioma", "language"],
    ["notifications", "notifications"],
    ["preferencias", "notifications"],
    ["affiliates", "affiliates"],
    ["bogus", "information"],
    ["", "information"],
  ])("%s opens %s", (value, tab) => {
    expect(accountTab(value)).toBe(tab);
  });
});
