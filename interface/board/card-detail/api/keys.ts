// Query keys of the card detail's own families (the detail and the history are the core's).
import { keyId, type KeyId } from "../../../core/query/keys";

export const cardDetailFeatureKeys = {
  labels: (environmentId: KeyId) => ["labels-card", keyId(environmentId)] as const,
  labelsAll: ["labels-card"] as const,
  mentionable: (environmentId: KeyId) => ["mentionable-users", keyId(environmentId)] as const,
  columns: (environmentId: KeyId) => ["card-detail-columns", keyId(environmentId)] as const,
  checklistPending: (cardId: KeyId) => ["checklist-pending", keyId(cardId)] as const,
};
