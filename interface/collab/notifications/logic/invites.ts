// The invitation list patched by a pushed invitation: newest first, never twice.

export interface PushedInvite {
  invite_uuid?: string;
  uuid?: string;
  enterprise_name?: string;
  sender_name?: string;
  [field: string]: unknown;
}

export interface InviteList {
  invites?: PushedInvite[];
  message?: string;
  [field: string]: unknown;
}

function inviteId(invite: PushedInvite): string | undefined {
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
