// Query-cache keys of the families the client core reads or touches. Every key is built by its
// family's factory, and an id enters a key as text whatever type the caller holds, so
// ["folders", 4] and ["folders", "4"] can never both exist (the linter refuses key literals).
// Features keep their own families in their `keys.ts`, built with `keyId` the same way.

/** An identifier as callers hold it: a numeric `id`, its text, or a `uuid`. */
export type KeyId = number | string;

/** The one form of an id inside a key. */
export function keyId(id: KeyId): string {
  return String(id);
}

/** The user's role in an organisation, by organisation id. */
export const roleKeys = {
  of: (enterpriseId: KeyId) => ["role", keyId(enterpriseId)] as const,
};

/** The organisations a user belongs to (memberships), by user id. */
export const membershipKeys = {
  all: ["enterprises"] as const,
  of: (userId: KeyId) => ["enterprises", keyId(userId)] as const,
};

/** The folder tree of an organisation. */
export const folderKeys = {
  all: ["folders"] as const,
  of: (enterpriseId: KeyId) => ["folders", keyId(enterpriseId)] as const,
};

/** The environments of an organisation. */
export const environmentKeys = {
  all: ["environments"] as const,
  of: (enterpriseId: KeyId) => ["environments", keyId(enterpriseId)] as const,
};

/** The members of an environment. */
export const environmentMemberKeys = {
  of: (environmentId: KeyId) => ["environment-members", keyId(environmentId)] as const,
};

/** Whether the user finished onboarding, by organisation id ("" while none is current). */
export const onboardingStatusKeys = {
  all: ["onboarding-status"] as const,
  of: (enterpriseId: KeyId | null) =>
    ["onboarding-status", enterpriseId === null ? "" : keyId(enterpriseId)] as const,
};

/** The language the service stores for the signed-in user. */
export const languageKeys = {
  user: ["lang"] as const,
};

/** The user's uploaded files. */
export const fileKeys = {
  list: (userId: KeyId) => ["files", "list", keyId(userId)] as const,
};

/** The members of an organisation with their roles (the members page, the environment picker). */
export const enterpriseMemberKeys = {
  all: ["enterprise-members"] as const,
  of: (enterpriseId: KeyId) => ["enterprise-members", keyId(enterpriseId)] as const,
};

/** The users of an organisation that mention and member pickers offer. */
export const enterpriseUserKeys = {
  all: ["enterprise-users"] as const,
  of: (enterpriseId: KeyId) => ["enterprise-users", keyId(enterpriseId)] as const,
};
