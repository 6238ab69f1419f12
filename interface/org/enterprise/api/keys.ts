// Query-cache keys of the organisations feature. Memberships are the core's family, since the
// current organisation patches them too.
import { keyId, membershipKeys, type KeyId } from "../../../core/query/keys";

export { membershipKeys };

export const workspaceKeys = {
  listing: ["all-enterprises"] as const,
  listingPages: ["all-enterprises-infinite"] as const,
  restorePreview: (uuid: KeyId) => ["recover-data", keyId(uuid)] as const,
};
