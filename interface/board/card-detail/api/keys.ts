// Query keys of the card detail's own families (the detail and the history are the core's).
import { cardListKeys, keyId, type KeyId } from "../../../core/query/keys";

export const cardDetailFeatureKeys = {
  labels: (environmentId: KeyId) => ["labels-card", keyId(environmentId)] as const,
  labelsAll: ["labels-card"] as const,
  mentionable: (environmentId: KeyId) => ["mentionable-users", keyId(environmentId)] as const,
  columns: (environmentId: KeyId) => ["card-detail-columns", keyId(environmentId)] as const,
  checklistPending: (cardId: KeyId) => ["checklist-pending", keyId(cardId)] as const,
  /** The uuid of a related card named by its id. */
  relatedUuid: (cardId: KeyId) => ["related-card-uuid", keyId(cardId)] as const,
  /** A list of children under the core's families, so card operations patch it too. */
  children: (
    kind: "subtask" | "checklist",
    cardId: KeyId,
    step: string,
    search: string,
    sortBy: string,
  ) =>
    [
      ...(kind === "subtask" ? cardListKeys.subtasks(cardId) : cardListKeys.checklist(cardId)),
      step,
      search,
      sortBy,
    ] as const,
};
