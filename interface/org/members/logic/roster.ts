// What the members page shows, worked out from the service's lists: members in badge order with
// their counts, the invitations of each tab, and what a failed removal means.
import type { OrganisationMember } from "../../../core/organisation/members";
import type { ServiceError } from "../../../core/api/errors";
import type { Invitation, InvitationStatus } from "../api/requests";

const BADGE_ORDER: Record<string, number> = { owner: 0, manager: 1, member: 2 };

/** Owner 0, manager 1, member 2, anything else 99; compared without letter case. */
export function badgeOrder(role: string): number {
  return BADGE_ORDER[role.trim().toLowerCase()] ?? 99;
}

/** A stable sort by badge order (the core's reader already keeps one entry per user). */
export function sortedMembers(members: readonly OrganisationMember[]): OrganisationMember[] {
  return members
    .map((member, index) => ({ member, index }))
    .sort((a, b) => badgeOrder(a.member.role) - badgeOrder(b.member.role) || a.index - b.index)
    .map(({ member }) => member);
}

export interface MemberCounts {
  total: number;
  owners: number;
  managers: number;
  members: number;
}

export function memberCounts(members: readonly OrganisationMember[]): MemberCounts {
  const counts: MemberCounts = { total: members.length, owners: 0, managers: 0, members: 0 };
  for (const m of members) {
    const order = badgeOrder(m.role);
    if (order === 0) counts.owners += 1;
    else if (order === 1) counts.managers += 1;
    else if (order === 2) counts.members += 1;
  }
  return counts;
}

export type MembersTab = "active" | "invites" | "inactive";

export function invitationStatus(invitation: Invitation): InvitationStatus | string {
  return (invitation.status ?? "").trim().toLowerCase() || "pending";
}

/** "Convites": pending and expired ones; "Inativos": cancelled and revoked ones (history). */
export function invitationsOfTab(
  invitations: readonly Invitation[],
  tab: MembersTab,
): Invitation[] {
  const wanted =
    tab === "invites" ? ["pending", "expired"] : tab === "inactive" ? ["cancelled", "revoked"] : [];
  return invitations.filter((i) => wanted.includes(invitationStatus(i)));
}

export const LEADS_TEXT =
  "Este membro é responsável por alguns leads. É necessário realizar a transferência desses leads.";

/** What a failed removal or leave means: tasks to hand on first, the owner, or anything else. */
export function removalFailure(error: ServiceError): "has-tasks" | "owner" | "other" {
  const text = failureText(error);
  if (text === LEADS_TEXT || text.includes("responsável por alguns leads")) return "has-tasks";
  const lowered = text.toLowerCase();
  if (error.status === 403 && (lowered.includes("propriet") || lowered.includes("owner")))
    return "owner";
  return "other";
}

// The body when it is a text, else its `message` or `error`, else the error's own message.
function failureText(error: ServiceError): string {
  if (typeof error.error === "string" && error.error.trim() !== "") return error.error;
  return error.message;
}

/** One "@" with text on both sides, a dot in the domain, no spaces. */
export function isValidEmail(text: string): boolean {
  return /^[^\s@]+@[^\s@]+\.[^\s@]+$/.test(text) && !/\s/.test(text);
}

/** The addresses typed into the invitation field, split on commas, semicolons and blanks. */
export function typedAddresses(text: string): string[] {
  return text
    .split(/[\s,;]+/)
    .map((part) => part.trim())
    .filter((part) => part !== "");
}

/** A known user's stored address when the typed one matches it without letter case. */
export function storedAddress(typed: string, known: readonly { email: string }[]): string {
  const match = known.find((u) => u.email.toLowerCase() === typed.toLowerCase());
  return match ? match.email : typed;
}
