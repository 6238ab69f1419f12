import { describe, expect, it } from "vitest";
import { isRemoval, removalPlan } from "./removal";

describe("removal from an organisation", () => {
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
    ["no suggestion", {}, "/c/old/kanban", null, "/onboarding"],
    [
      "a suggestion without uuid",
      { suggested_enterprise: { id: 3 } },
      "/c/old",
      null,
      "/onboarding",
    ],
    ["an empty uuid", { suggested_enterprise: { uuid: "" } }, "/c/old", null, "/onboarding"],
    ["a null suggestion", { suggested_enterprise: null }, "/c/old", null, "/onboarding"],
    [
      "a suggestion on a /c/ path",
      { suggested_enterprise: { uuid: "new" } },
      "/c/old/e/1",
      "new",
      "/c/new/e/1",
    ],
    [
      "a suggestion on the home",
      { suggested_enterprise: { uuid: "new" } },
      "/c/old",
      "new",
      "/c/new",
    ],
    [
      "a suggestion elsewhere",
      { suggested_enterprise: { uuid: "new" } },
      "/settings",
      "new",
      "/c/new",
    ],
  ])("%s", (_what, event, path, suggestedUuid, target) => {
    const plan = removalPlan({ removed: true, ...event }, path);
    expect(plan.suggested?.uuid ?? null).toBe(suggestedUuid);
    expect(plan.target).toBe(target);
  });
});
