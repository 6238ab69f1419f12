// Paths of organisations: where a failed organisation route may fall back to, and the current
// path moved into another organisation.

/**
 * The candidates, in the order they are tried: the last organisation first when the user lost
 * access (403), the stored selection first otherwise; never the uuid that failed, never twice.
 */
export function fallbackCandidates(
  status: number,
  failedUuid: string,
  storedUuid: string | null,
  lastUuid: string | null,
): string[] {
  const ordered = status === 403 ? [lastUuid, storedUuid] : [storedUuid, lastUuid];
  const seen = new Set<string>([failedUuid]);
  const out: string[] = [];
  for (const uuid of ordered) {
    if (!uuid || seen.has(uuid)) continue;
    seen.add(uuid);
    out.push(uuid);
  }
  return out;
}

/** The current path with its organisation segment replaced, or the organisation's home. */
export function pathWithEnterprise(pathname: string, uuid: string): string {
  const match = /^\/c\/[^/]+(\/.*)?$/.exec(pathname);
  if (!match) return `/c/${uuid}`;
  return `/c/${uuid}${match[1] ?? ""}`;
}

export const FALLBACK_STATUSES = new Set([403, 404, 422]);
