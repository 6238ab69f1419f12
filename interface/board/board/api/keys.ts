// Query keys of the board's own families; the snapshot and column pages are the core's
// (`boardKeys`, `columnPageKeys`), which card operations and live events patch too.
import { cardDestinationKeys, keyId, type KeyId } from "../../../core/query/keys";

export const boardListKeys = {
  /** Labels offered by the tag filter (`environment-tags`). */
  tags: (environmentId: KeyId) => ["environment-tags", keyId(environmentId)] as const,
  /** Every column of the environment, hidden ones too. */
  allPipelines: cardDestinationKeys.pipelines,
};
