// Query keys of the members feature. The member lists themselves are the core's
// (`enterprise-members`, `enterprise-users`).
import { keyId, type KeyId } from "../../../core/query/keys";

export const invitationKeys = {
  /** The invitations of an organisation (the members page's two invitation tabs). */
  all: ["invite-user"] as const,
  of: (enterpriseId: KeyId) => ["invite-user", keyId(enterpriseId)] as const,
};

/** Everyone the account shares an organisation with (the invitation dialog matches addresses). */
export const knownUserKeys = {
  all: ["users"] as const,
};
