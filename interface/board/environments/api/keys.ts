// Query-cache keys of environments and their folders. Ids enter a key as text, so a numeric id
// and its text can never make two entries.
type KeyId = number | string;
const keyId = (id: KeyId) => String(id);

export const folderTreeKeys = {
  all: ["folders"] as const,
  ofEnterprise: (enterpriseId: KeyId) => ["folders", keyId(enterpriseId)] as const,
  /** The sidebar tree: folders and root environments. */
  tree: (enterpriseId: KeyId, userId: KeyId) =>
    ["folders", keyId(enterpriseId), keyId(userId)] as const,
};

export const folderKeys = {
  byId: (enterpriseId: KeyId, userId: KeyId, folderId: KeyId) =>
    ["folder-by-id", keyId(enterpriseId), keyId(userId), keyId(folderId)] as const,
};

export const environmentListKeys = {
  all: ["environments"] as const,
  ofEnterprise: (enterpriseId: KeyId) => ["environments", keyId(enterpriseId)] as const,
  search: (enterpriseId: KeyId, text: string) =>
    ["environmentSearch", keyId(enterpriseId), text] as const,
  byPermission: (minimum: string) => ["environments-by-permission", minimum] as const,
};

export const environmentKeys = {
  storage: (environmentId: KeyId) => ["environmentStorage", keyId(environmentId)] as const,
  members: (environmentId: KeyId) => ["environment-members", keyId(environmentId)] as const,
  tags: (environmentId: KeyId) => ["tags", keyId(environmentId)] as const,
  /** The board's cards, invalidated when an environment is opened or changed. */
  pipelineCards: (environmentId: KeyId) => ["pipelines-cards", keyId(environmentId)] as const,
};

/** The board of an environment: page, page size, search, order and sort field. */
export const boardKeys = {
  firstPage: (
    environmentId: KeyId,
    page: number,
    perPage: number,
    search: string,
    order: string,
    sortBy: string,
  ) => ["environment-board", keyId(environmentId), page, perPage, search, order, sortBy] as const,
};

export const cardSearchKeys = {
  allCards: (enterpriseId: KeyId, text: string) => ["allCards", keyId(enterpriseId), text] as const,
};

export const enterpriseMemberKeys = {
  all: ["enterprise-members"] as const,
  of: (enterpriseId: KeyId) => ["enterprise-members", keyId(enterpriseId)] as const,
};
