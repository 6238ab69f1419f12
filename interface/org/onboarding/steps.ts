// The steps of the guided set-up and which one to show, from the service's saved progress.

export type StepKey =
  "welcome" | "usage_type" | "update_enterprise" | "invite_member" | "create_environment" | "tips";

export type StatusField = "update_enterprise" | "invite_member" | "create_environment";

export interface StepDef {
  key: StepKey;
  segment: string;
  field: StatusField | null;
  /** Once shown, there is no going back from it. */
  final: boolean;
}

export const STEPS: readonly StepDef[] = [
  { key: "welcome", segment: "welcome", field: null, final: false },
  { key: "usage_type", segment: "usage-type", field: "update_enterprise", final: false },
  { key: "update_enterprise", segment: "enterprise", field: "update_enterprise", final: false },
  { key: "invite_member", segment: "invite", field: "invite_member", final: false },
  { key: "create_environment", segment: "environment", field: "create_environment", final: false },
  { key: "tips", segment: "tips", field: null, final: true },
];

export const EARLIEST_STEP: StepKey = "welcome";

export interface OnboardingProgress {
  is_completed?: boolean;
  completed?: unknown;
  next_stage?: unknown;
  onboarding?: { stage?: unknown } | null;
  update_enterprise?: unknown;
  invite_member?: unknown;
  create_environment?: unknown;
}

const STAGE_TO_STEP: Record<string, StepKey> = {
  update_enterprise: "usage_type",
  invite_member: "invite_member",
  create_environment: "create_environment",
  completed: "tips",
};

export function stepOfStage(stage: unknown): StepKey {
  return typeof stage === "string" && stage in STAGE_TO_STEP ? STAGE_TO_STEP[stage] : "welcome";
}

/** The steps of this set-up: those whose status field reads "ignore" are left out. */
export function visibleSteps(status: OnboardingProgress | undefined): StepDef[] {
  return STEPS.filter((s) => s.field === null || status?.[s.field] !== "ignore");
}

export function isStepDone(status: OnboardingProgress | undefined, step: StepDef): boolean {
  return step.field !== null && status?.[step.field] === "completed";
}

/** Where the set-up starts: the welcome flag wins, then the service's stages. */
export function startStep(status: OnboardingProgress, welcomeFlag: boolean): StepKey {
  if (welcomeFlag) return "welcome";
  if (typeof status.next_stage === "string" && status.next_stage !== "")
    return stepOfStage(status.next_stage);
  const stage = status.onboarding?.stage;
  if (typeof stage === "string" && stage !== "") return stepOfStage(stage);
  if (status.completed === "pending") return "tips";
  return "welcome";
}

export function stepBySegment(segment: string | undefined): StepDef | undefined {
  return STEPS.find((s) => s.segment === segment);
}

export function indexOf(steps: readonly StepDef[], key: StepKey): number {
  return steps.findIndex((s) => s.key === key);
}

/**
 * The step the route must be replaced by when a status arrives, or null to stay: with no step
 * in the route, with one beyond the farthest reached, or, on the visit's first status, before
 * where the set-up starts.
 */
export function replacementStep(
  steps: readonly StepDef[],
  routeStep: StepKey | undefined,
  start: StepKey,
  farthest: StepKey,
  firstStatus: boolean,
): StepKey | null {
  if (routeStep === undefined) return start;
  const at = indexOf(steps, routeStep);
  if (at < 0) return start;
  if (at > Math.max(indexOf(steps, farthest), indexOf(steps, start))) return start;
  if (firstStatus && at < indexOf(steps, start)) return start;
  return null;
}

/** Whether the side list may open `target` while `current` is shown. */
export function canOpenStep(
  steps: readonly StepDef[],
  target: StepKey,
  current: StepKey,
  farthest: StepKey,
): boolean {
  const t = indexOf(steps, target);
  const c = indexOf(steps, current);
  if (t === c || t < 0 || t > indexOf(steps, farthest)) return false;
  // No step before the last final one shown up to now.
  let floor = 0;
  for (let i = 0; i <= c; i++) if (steps[i].final) floor = i;
  return t >= floor;
}

export function canGoBack(steps: readonly StepDef[], current: StepKey): boolean {
  const c = indexOf(steps, current);
  return c > indexOf(steps, EARLIEST_STEP) && !steps[c]?.final;
}

export function nextStep(steps: readonly StepDef[], current: StepKey): StepKey | null {
  const c = indexOf(steps, current);
  return c >= 0 && c + 1 < steps.length ? steps[c + 1].key : null;
}

export function previousStep(steps: readonly StepDef[], current: StepKey): StepKey | null {
  const c = indexOf(steps, current);
  return c > 0 ? steps[c - 1].key : null;
}

export function laterStep(steps: readonly StepDef[], a: StepKey, b: StepKey): StepKey {
  return indexOf(steps, a) >= indexOf(steps, b) ? a : b;
}
