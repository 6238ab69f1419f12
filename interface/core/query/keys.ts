// Query-cache keys of the families the client core reads or touches. Every key is built by its
// family's factory, and an id enters a key as text whatever type the caller holds, so
// ["folders", 4] and ["folders", "4"] can never both exist (the linter refuses key literals).
// Features keep their own families in their `keys.ts`, built with `keyId` the same way.
import { BOARD_PAGE_SIZE, type BoardView } from "../work/boardView";

/** An identifier as callers hold it: a numeric `id`, its text, or a `uuid`. */
export type KeyId = number | string;

/** The one form of an id inside a key. */
export function keyId(id: KeyId): string {
  return String(id);
}

/** The user's role in an organisation, by organisation id. */
export const roleKeys = {
  all: ["role"] as const,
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

/**
 * The board snapshot of an environment (each column with its first page), per view:
 * ["environment-board", environment, page, page size, search, order, sort field, filters,
 * due-date from, due-date to].
 */
export const boardKeys = {
  all: ["environment-board"] as const,
  environment: (environmentId: KeyId) => ["environment-board", keyId(environmentId)] as const,
  snapshot: (environmentId: KeyId, view: BoardView, page = 1, perPage = BOARD_PAGE_SIZE) =>
    [
      "environment-board",
      keyId(environmentId),
      page,
      perPage,
      view.search,
      view.order,
      view.sortBy,
      view.filters,
      view.dueFrom,
      view.dueTo,
    ] as const,
};

/**
 * The further pages of one column, per view (one infinite entry whose pages follow the
 * snapshot's first page): ["pipeline-cards-by-column", environment, pipeline, search, order,
 * sort field, filters, due-date range, page size].
 */
export const columnPageKeys = {
  all: ["pipeline-cards-by-column"] as const,
  environment: (environmentId: KeyId) =>
    ["pipeline-cards-by-column", keyId(environmentId)] as const,
  column: (environmentId: KeyId, pipelineId: KeyId) =>
    ["pipeline-cards-by-column", keyId(environmentId), keyId(pipelineId)] as const,
  pages: (environmentId: KeyId, pipelineId: KeyId, view: BoardView, perPage = BOARD_PAGE_SIZE) =>
    [
      "pipeline-cards-by-column",
      keyId(environmentId),
      keyId(pipelineId),
      view.search,
      view.order,
      view.sortBy,
      view.filters,
      { from: view.dueFrom, to: view.dueTo },
      perPage,
    ] as const,
};

/**
 * The view part of a board or column key, as one text: a snapshot and the column pages of the
 * same view give the same text. Null for keys of other families.
 */
export function boardViewSignature(key: readonly unknown[]): string | null {
  if (key[0] === "environment-board" && key.length >= 10) {
    return JSON.stringify([key[1], key[4], key[5], key[6], key[7], key[8], key[9], key[3]]);
  }
  if (key[0] === "pipeline-cards-by-column" && key.length >= 9) {
    const range = key[7] as { from?: unknown; to?: unknown } | null;
    return JSON.stringify([key[1], key[3], key[4], key[5], key[6], range?.from, range?.to, key[8]]);
  }
  return null;
}

/** The card detail, by card uuid. */
export const cardDetailKeys = {
  all: ["cardDataV2"] as const,
  of: (cardUuid: string) => ["cardDataV2", cardUuid] as const,
};

/** How the card detail opens outside environments: the organisation's preference map. */
export const panelPreferenceKeys = {
  of: (enterpriseId: KeyId) => ["enterprise-preferences", keyId(enterpriseId)] as const,
};

/** A card's comments, by card id. */
export const cardCommentKeys = {
  all: ["cardComments"] as const,
  of: (cardId: KeyId) => ["cardComments", keyId(cardId)] as const,
};

/** A card's notes with their folders, by card id; the notes page's lists, by filter. */
export const cardNoteKeys = {
  all: ["cardNotes"] as const,
  of: (cardId: KeyId) => ["cardNotes", keyId(cardId)] as const,
};
export const noteListKeys = {
  all: ["notes"] as const,
};

/** The older paged form of the board (`pages`, each with `pipelines`). */
export const pagedBoardKeys = {
  all: ["pipelines-cards"] as const,
  of: (environmentId: KeyId) => ["pipelines-cards", keyId(environmentId)] as const,
};

/** The lists hanging from a card: its subtasks and its checklist, by card id. */
export const cardListKeys = {
  subtasks: (cardId: KeyId) => ["subtask", keyId(cardId)] as const,
  checklist: (cardId: KeyId) => ["checklist", keyId(cardId)] as const,
};

/** Custom fields: the environment records and the field definitions, refreshed together. */
export const fieldDefinitionKeys = {
  environment: ["environment"] as const,
  /** One environment's record read for its fields, when it is not the open environment. */
  record: (environmentId: KeyId) => ["environment", keyId(environmentId)] as const,
  inputs: ["inputs"] as const,
  /** The definitions of one environment (detail panel, settings and board). */
  of: (environmentId: KeyId) => ["inputs", keyId(environmentId)] as const,
};

/** Custom field values and settings. */
export const fieldValueKeys = {
  /** The values and files of one card, when the detail gave none. */
  ofCard: (cardId: KeyId) => ["input-values", keyId(cardId)] as const,
  /** One card's values as its face draws them, read when a live event leaves them unnamed. */
  faceOf: (cardId: KeyId) => ["input-values", "face", keyId(cardId)] as const,
  /** Cards a relation may point at, per target environment, search and page. */
  relationCards: (environmentId: KeyId | null, search: string, page: number) =>
    [
      "relationInputCards",
      environmentId === null ? "" : keyId(environmentId),
      search,
      page,
    ] as const,
  /** The environment's "hide empty fields" flag. */
  hiddenEmpty: (environmentId: KeyId) => ["inputs", "hidden-empty", keyId(environmentId)] as const,
  /** The fields shown as subtask-list columns. */
  taskColumns: (environmentId: KeyId) => ["inputs", "task-columns", keyId(environmentId)] as const,
};

/**
 * The other copies of cards that card operations touch: the older detail by id, the history by
 * card uuid, the cross-environment task list, the calendar views, the organisation-wide search
 * and the dashboard.
 */
export const cardScopeKeys = {
  olderDetail: ["cardData"] as const,
  history: ["cardHistory"] as const,
  historyOf: (cardUuid: string) => ["cardHistory", cardUuid] as const,
  subtasks: ["subtask"] as const,
  checklist: ["checklist"] as const,
  inbox: ["inbox"] as const,
  perDay: ["cards-per-day"] as const,
  calendar: ["calendar"] as const,
  allCards: ["allCards"] as const,
  dashboard: ["dashboard-info"] as const,
};

/**
 * Where a card can go, as the card dialogs list it: the environments where the user holds at
 * least a right, every column of an environment (hidden ones too), and the organisation-wide
 * card search by text.
 */
export const cardDestinationKeys = {
  byPermission: (minimum: string) => ["environments-by-permission", minimum] as const,
  pipelines: (environmentId: KeyId) => ["environment-pipelines", keyId(environmentId)] as const,
  allCards: (enterpriseId: KeyId, text: string) => ["allCards", keyId(enterpriseId), text] as const,
};

/** The invitations addressed to a user (the members feature lists them; pushes patch them). */
export const inviteKeys = {
  of: (userId: KeyId) => ["invites", keyId(userId)] as const,
};
