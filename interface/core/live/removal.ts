// Removal from an organisation, announced on the member channel: where the window goes next.
import { pathWithEnterprise } from "../routes/enterpriseFallback";
import type { EventData } from "./handlerTable";

export interface SuggestedEnterprise {
  uuid: string;
  id?: number;
  [field: string]: unknown;
}

export interface RemovalPlan {
  /** The organisation to switch to, or none (then the selection is cleared). */
  suggested: SuggestedEnterprise | null;
  /** The path loaded afresh once the user acknowledges the dialog. */
  target: string;
}

/** A removal is `is_deleted` or `removed` set to true; anything else is not one. */
export function isRemoval(event: EventData): boolean {
  return event.is_deleted === true || event.removed === true;
}

export function removalPlan(event: EventData, pathname: string): RemovalPlan {
  const raw = event.suggested_enterprise;
  const suggested =
    raw !== null &&
    typeof raw === "object" &&
    typeof (raw as { uuid?: unknown }).uuid === "string" &&
    (raw as { uuid: string }).uuid !== ""
      ? (raw as SuggestedEnterprise)
      : null;
  if (!suggested) return { suggested: null, target: "/onboarding" };
  return { suggested, target: pathWithEnterprise(pathname, suggested.uuid) };
}
