// Where each way of accepting an invitation leads, as data: the link `/invite/:uuid` (sent by
// mail), its answer, and the last-enterprise reference asked when the answer names no
// organisation.
import type { ServiceError } from "../../../core/api/errors";

export type LinkStep = { kind: "invalid" } | { kind: "sign-up"; to: string } | { kind: "accept" };

/** Opening the link: signed out it becomes a sign-up that keeps the invitation. */
export function linkStep(uuid: string | undefined, signedIn: boolean): LinkStep {
  const id = (uuid ?? "").trim();
  if (id === "") return { kind: "invalid" };
  if (!signedIn) return { kind: "sign-up", to: `/sign-up?invite=${encodeURIComponent(id)}` };
  return { kind: "accept" };
}

export interface InvitedEnterprise {
  uuid: string;
  [field: string]: unknown;
}

function invited(value: unknown): InvitedEnterprise | null {
  if (typeof value !== "object" || value === null) return null;
  const uuid = (value as { uuid?: unknown }).uuid;
  return typeof uuid === "string" && uuid !== "" ? (value as InvitedEnterprise) : null;
}

export type AcceptStep =
  | { kind: "open"; enterprise: InvitedEnterprise; to: string }
  | { kind: "ask-last-enterprise"; toast: boolean }
  | { kind: "fail"; message: string; to: "/" };

export const ACCEPT_ERROR_TEXT = "Erro ao aceitar convite.";

/** After the accept request: its answer's organisation, else the last-enterprise reference. */
export function acceptStep(outcome: { reply: unknown } | { error: ServiceError }): AcceptStep {
  if ("error" in outcome) {
    // The request may have gone through although its answer was lost.
    if (outcome.error.message === "Network Error")
      return { kind: "ask-last-enterprise", toast: true };
    return { kind: "fail", message: outcome.error.message || ACCEPT_ERROR_TEXT, to: "/" };
  }
  const reply = outcome.reply as { invited_enterprise?: unknown; enterprise?: unknown } | null;
  const enterprise = invited(reply?.invited_enterprise) ?? invited(reply?.enterprise);
  if (enterprise) return { kind: "open", enterprise, to: `/c/${enterprise.uuid}` };
  return { kind: "ask-last-enterprise", toast: false };
}

/** One answer of the last-enterprise reference: the organisation to open, if it says so. */
export function acceptedByReference(reference: {
  invite_accepted?: boolean;
  invited_enterprise?: unknown;
}): InvitedEnterprise | null {
  return reference.invite_accepted ? invited(reference.invited_enterprise) : null;
}

export const REFERENCE_ATTEMPTS = 3;
export const REFERENCE_DELAY_MS = 1500;
