// Requests of the members page: roles, removal and leaving, handing a member's tasks on, and
// invitations. Each answers the reply body or throws the service error record.
import { api } from "../../../core/api/client";
import { bodyOf } from "../../../core/api/request";

export type InvitationStatus = "pending" | "expired" | "cancelled" | "revoked" | "accepted";

export interface Invitation {
  uuid: string;
  email: string;
  /** Missing reads as "pending". */
  status?: string;
  /** Missing reads as "member". */
  role?: string;
  sender_name?: string | null;
  created_at?: string | null;
  expires_at?: string | null;
  can_resend?: boolean;
}

export interface KnownUser {
  id: number;
  name?: string;
  email: string;
}

export function changeRole(userId: number, role: string, enterpriseId: number): Promise<unknown> {
  return bodyOf(
    api.post(`/enterprise/role/${userId}`, { role, role_id: null, enterprise_id: enterpriseId }),
  );
}

/** Removes a member, or the caller leaves when it is their own id. */
export function removeMember(userId: number): Promise<unknown> {
  return bodyOf(api.delete(`/enterprise/members-enterprise/${userId}`));
}

/** Hands every task of the member on; `success` false when there was none. */
export async function transferTasks(fromUserId: number, toUserId: number): Promise<boolean> {
  const body = await bodyOf(
    api.post<{ success?: boolean }>(`/responsablecard/moveResponsability/${fromUserId}`, {
      // The same path hands one card over; this says the path names a member.
      from: "member",
      to_users: [toUserId],
    }),
  );
  return body.success !== false;
}

export async function fetchKnownUsers(): Promise<KnownUser[]> {
  const body = await bodyOf(api.get<{ users?: KnownUser[] }>("/users"));
  return Array.isArray(body.users) ? body.users : [];
}

/** One request for every address: nothing is sent unless all can be invited. */
export function inviteByEmail(emails: string[], enterpriseId: number): Promise<unknown> {
  const target = emails.length === 1 ? { email: emails[0] } : { emails };
  return bodyOf(
    api.post("/enterprise/invite-user", { ...target, enterprise_id: String(enterpriseId) }),
  );
}

export async function fetchInvitations(enterpriseId: number): Promise<Invitation[]> {
  const body = await bodyOf(
    api.get<{ invites?: Invitation[] }>(`enterprise/invitations/${enterpriseId}`),
  );
  return Array.isArray(body.invites) ? body.invites : [];
}

export function resendInvitation(uuid: string): Promise<unknown> {
  return bodyOf(api.post(`enterprise/invitation/${encodeURIComponent(uuid)}/resend`, {}));
}

export function revokeInvitation(uuid: string): Promise<unknown> {
  return bodyOf(api.delete(`enterprise/invitation/${encodeURIComponent(uuid)}/cancel`));
}

export interface RegisteredEnterprise {
  uuid?: string;
  id?: number;
  name?: string;
}

/** The company registration page's request (the same as creating an organisation). */
export async function registerCompany(input: {
  name: string;
  description: string;
  userId: number;
  isNewEnterprise: boolean;
}): Promise<RegisteredEnterprise> {
  const body = await bodyOf(
    api.post<{ enterprise?: RegisteredEnterprise } & RegisteredEnterprise>("/enterprise", {
      name: input.name,
      user_id: input.userId,
      description: input.description,
      photo: "",
      links: "",
      is_new_enterprise: input.isNewEnterprise,
    }),
  );
  return body.enterprise ?? body;
}
