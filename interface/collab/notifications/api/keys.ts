// Query-cache keys of the notifications feature.
import { keyId, type KeyId } from "../../../core/query/keys";
import type { NotificationStatus } from "./types";

export const notificationKeys = {
  all: ["notifications"] as const,
  list: (page: number, status: NotificationStatus, enterpriseUuid: KeyId | null) =>
    ["notifications", page, status, enterpriseUuid === null ? "" : keyId(enterpriseUuid)] as const,
};

export const notificationPreferenceKeys = {
  of: (enterpriseUuid: KeyId | null) =>
    [
      "notification-preferences",
      enterpriseUuid === null || enterpriseUuid === "" ? "unknown-enterprise" : keyId(enterpriseUuid),
    ] as const,
};
