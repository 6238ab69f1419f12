// The invitation list patched by a pushed invitation: newest first, never twice.

export interface PushedInvite {
  invite_uuid?: string;
  uuid?: string;
  enterprise_name?: string;
  sender_name?: string;
  [field: string]: unknown;
}

/** An invitation addressed to the user, as the invitation list holds it. */
export interface PendingInvite extends PushedInvite {
  id?: number;
  enterprise_id?: number;
  enterprise?: { photo?: string | null; description?: string | null } | null;
  user?: { name?: string } | null;
  created_at?: string;
}

export interface InviteList {
  invites?: PushedInvite[];
  message?: string;
  [field: string]: unknown;
}

export function inviteId(invite: PushedInvite): string | undefined {
  return invite.invite_uuid ?? invite.uuid;
}

/** The list with `invite` first, unless one with the same invitation uuid is there. */
export function withInvite(list: InviteList | undefined, invite: PushedInvite): InviteList {
  const invites = list?.invites ?? [];
  const id = inviteId(invite);
  if (id !== undefined && invites.some((entry) => inviteId(entry) === id)) {
    return list ?? { invites, message: "Success" };
  }
  return { ...list, invites: [invite, ...invites], message: "Success" };
}

/** The pushed fields, wherever the event put them (in `data` or at the top). */
export function pushedInvite(event: Record<string, unknown>): PushedInvite {
  const inner = event.data;
  return (inner !== null && typeof inner === "object" ? inner : event) as PushedInvite;
}

/**
 * The pending invitation an invitation notification speaks of: by the invitation's uuid, else
 * by its organisation's id, else by its organisation's name (the service names the organisation
 * invited to in `name`); none once it was accepted or withdrawn.
 */
export function pendingInviteOf(
  context: {
    invite_uuid?: string | null;
    enterprise_id?: number | null;
    enterprise_name?: string | null;
    name?: string;
  } | null,
  invites: readonly PendingInvite[],
): PendingInvite | undefined {
  if (!context) return undefined;
  const uuid = context.invite_uuid ?? undefined;
  const byUuid = uuid ? invites.find((invite) => inviteId(invite) === uuid) : undefined;
  if (byUuid) return byUuid;
  const enterpriseId = context.enterprise_id ?? undefined;
  if (enterpriseId !== undefined) return invites.find((i) => i.enterprise_id === enterpriseId);
  const name = context.enterprise_name ?? context.name;
  return name ? invites.find((invite) => invite.enterprise_name === name) : undefined;
}
