// What the set-up has gathered so far, kept for the window's session so a reload resumes it.
import { readObject, removeKey, writeJson } from "../../core/storage";

export type InviteRole = "member" | "manager" | "owner";

export interface StageDraft {
  id: string;
  name: string;
  color: string;
  emoji: string | null;
}

export interface OnboardingState {
  usageType: "individual" | "business" | null;
  phone: string;
  phoneVerified: boolean;
  enterprise: { name: string; avatarPreview: string | null; uuid: string | null };
  invites: { email: string; role: InviteRole }[];
  firstEnvironment: {
    name: string;
    emoji: string | null;
    color: string;
    pipelines: StageDraft[];
    uuid?: string | null;
  };
  completedAt: string | null;
}

const KEY = "onboarding_state";

export function defaultState(): OnboardingState {
  return {
    usageType: null,
    phone: "",
    phoneVerified: false,
    enterprise: { name: "", avatarPreview: null, uuid: null },
    invites: [],
    firstEnvironment: { name: "", emoji: null, color: "azul", pipelines: [] },
    completedAt: null,
  };
}

/** The stored state merged over the defaults. */
export function readState(): OnboardingState {
  const stored = readObject<Partial<OnboardingState>>("session", KEY) ?? {};
  const base = defaultState();
  return {
    ...base,
    ...stored,
    enterprise: { ...base.enterprise, ...(stored.enterprise ?? {}) },
    firstEnvironment: { ...base.firstEnvironment, ...(stored.firstEnvironment ?? {}) },
    invites: Array.isArray(stored.invites) ? stored.invites : [],
  };
}

export function writeState(state: OnboardingState): void {
  writeJson("session", KEY, state);
}

export function clearState(): void {
  removeKey("session", KEY);
}

export const WELCOME_FLAG = "vorn_show_welcome_onboarding";
export const CELEBRATE_FLAG = "onboarding_celebrate";
