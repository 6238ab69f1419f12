// Query-cache keys of environments and their folders, built on the core's families (which the
// live events also invalidate). Ids enter a key as text.
import {
  cardDestinationKeys,
  environmentKeys as coreEnvironmentKeys,
  environmentMemberKeys,
  folderKeys as coreFolderKeys,
  keyId,
  type KeyId,
} from "../../../core/query/keys";

export const folderTreeKeys = {
  all: coreFolderKeys.all,
  ofEnterprise: coreFolderKeys.of,
  /** The sidebar tree: folders and root environments. */
  tree: (enterpriseId: KeyId, userId: KeyId) =>
    [...coreFolderKeys.of(enterpriseId), keyId(userId)] as const,
};

export const folderKeys = {
  allById: ["folder-by-id"] as const,
  byId: (enterpriseId: KeyId, userId: KeyId, folderId: KeyId) =>
    ["folder-by-id", keyId(enterpriseId), keyId(userId), keyId(folderId)] as const,
};

export const environmentListKeys = {
  all: coreEnvironmentKeys.all,
  ofEnterprise: coreEnvironmentKeys.of,
  search: (enterpriseId: KeyId, text: string) =>
    ["environmentSearch", keyId(enterpriseId), text] as const,
  byPermission: cardDestinationKeys.byPermission,
};

export const environmentKeys = {
  storage: (environmentId: KeyId) => ["environmentStorage", keyId(environmentId)] as const,
  members: environmentMemberKeys.of,
  tags: (environmentId: KeyId) => ["tags", keyId(environmentId)] as const,
  /** The board's cards, invalidated when an environment is opened or changed. */
  pipelineCards: (environmentId: KeyId) => ["pipelines-cards", keyId(environmentId)] as const,
};

export const cardSearchKeys = {
  allCards: cardDestinationKeys.allCards,
};
