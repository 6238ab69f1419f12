// Losing access to the current organisation, however the window learns of it (the presence
// report's refusal, a removal on the member channel): which organisation the service suggests
// instead, and where the window goes once the user acknowledges.
import { pathWithEnterprise } from "./enterprisePaths";
import type { Enterprise } from "./types";

export interface AccessLoss {
  /** The organisation to go to instead, or none (then onboarding). */
  suggested: Enterprise | null;
}

/** A removal event is `is_deleted` or `removed` set to true; anything else is not one. */
export function isRemoval(event: Record<string, unknown>): boolean {
  return event.is_deleted === true || event.removed === true;
}

/** The suggestion of a removal or refusal, when it names an organisation by uuid. */
export function suggestedEnterprise(raw: unknown): Enterprise | null {
  if (raw === null || typeof raw !== "object") return null;
  const uuid = (raw as { uuid?: unknown }).uuid;
  return typeof uuid === "string" && uuid !== "" ? (raw as Enterprise) : null;
}

/** The path loaded afresh after the dialog: the same page in the suggestion, else onboarding. */
export function accessLossTarget(suggested: Enterprise | null, pathname: string): string {
  return suggested ? pathWithEnterprise(pathname, suggested.uuid) : "/onboarding";
}
