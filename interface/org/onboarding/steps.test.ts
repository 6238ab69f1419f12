import { describe, expect, it } from "vitest";
import {
  canGoBack,
  canOpenStep,
  nextStep,
  replacementStep,
  startStep,
  STEPS,
  visibleSteps,
  type OnboardingProgress,
} from "./steps";

describe("where the set-up starts", () => {
  const cases: [string, OnboardingProgress, boolean, string][] = [
    [
      "next stage wins",
      { next_stage: "create_environment", onboarding: { stage: "invite_member" } },
      false,
      "create_environment",
    ],
    [
      "stage when no next stage",
      { onboarding: { stage: "invite_member" } },
      false,
      "invite_member",
    ],
    ["naming maps to usage type", { next_stage: "update_enterprise" }, false, "usage_type"],
    ["all saved: the tips", { next_stage: "completed" }, false, "tips"],
    ["pending without a stage: the tips", { completed: "pending" }, false, "tips"],
    ["unknown stage: welcome", { next_stage: "phone" }, false, "welcome"],
    ["nothing: welcome", {}, false, "welcome"],
    ["welcome flag wins", { next_stage: "invite_member" }, true, "welcome"],
  ];
  it.each(cases)("%s", (_what, status, flag, expected) => {
    expect(startStep(status, flag)).toBe(expected);
  });
});

describe("the route on a status", () => {
  const steps = STEPS;
  it("moves a first visit at welcome on to the saved stage, and lets it come back later", () => {
    expect(
      replacementStep(steps, "welcome", "create_environment", "create_environment", true),
    ).toBe("create_environment");
    expect(
      replacementStep(steps, "welcome", "create_environment", "create_environment", false),
    ).toBeNull();
    expect(canOpenStep(steps, "welcome", "create_environment", "create_environment")).toBe(true);
  });
  it("pulls back a step beyond the farthest reached and fills an empty route", () => {
    expect(replacementStep(steps, "tips", "usage_type", "update_enterprise", false)).toBe(
      "usage_type",
    );
    expect(
      replacementStep(steps, "update_enterprise", "usage_type", "update_enterprise", false),
    ).toBeNull();
    expect(replacementStep(steps, undefined, "invite_member", "invite_member", false)).toBe(
      "invite_member",
    );
  });
  it("never leaves the tips backwards", () => {
    expect(canGoBack(steps, "tips")).toBe(false);
    expect(canGoBack(steps, "welcome")).toBe(false);
    expect(canGoBack(steps, "invite_member")).toBe(true);
    expect(canOpenStep(steps, "invite_member", "tips", "tips")).toBe(false);
  });
});

it("an ignored invitation step is left out: naming leads straight to the environment", () => {
  const steps = visibleSteps({ invite_member: "ignore" });
  expect(steps.map((s) => s.key)).not.toContain("invite_member");
  expect(nextStep(steps, "update_enterprise")).toBe("create_environment");
});
