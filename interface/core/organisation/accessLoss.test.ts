import { describe, expect, it } from "vitest";
import { accessLossTarget, isRemoval, suggestedEnterprise } from "./accessLoss";

describe("losing access to an organisation", () => {
  it.each([
    [{ removed: true }, true],
    [{ is_deleted: true }, true],
    [{ removed: false, is_deleted: false, role: "member" }, false],
    [{ removed: "true" }, false],
    [{ role: "manager" }, false],
  ])("%j is a removal: %s", (event, expected) => {
    expect(isRemoval(event)).toBe(expected);
  });

  it.each([
    ["no suggestion", undefined, "/c/old/kanban", "/onboarding"],
    ["a suggestion without uuid", { id: 3 }, "/c/old", "/onboarding"],
    ["an empty uuid", { uuid: "" }, "/c/old", "/onboarding"],
    ["a null suggestion", null, "/c/old", "/onboarding"],
    ["a suggestion on a /c/ path", { uuid: "new" }, "/c/old/e/1", "/c/new/e/1"],
    ["a suggestion on the home", { uuid: "new" }, "/c/old", "/c/new"],
    ["a suggestion elsewhere", { uuid: "new" }, "/settings", "/c/new"],
  ])("%s leads to the right place", (_what, raw, path, target) => {
    expect(accessLossTarget(suggestedEnterprise(raw), path)).toBe(target);
  });
});
