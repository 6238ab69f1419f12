// Defensive access to local and session storage. Stored values are written by other versions
// of the interface and by hand, so "undefined", "null", empty text and unreadable JSON all read
// as absent, and a storage that throws (quota, privacy mode) never breaks the caller.

export type StorageArea = "local" | "session";

function area(which: StorageArea): Storage | null {
  try {
    return which === "local" ? window.localStorage : window.sessionStorage;
  } catch {
    return null;
  }
}

/** The raw text of a key, or null when it is missing or one of the "absent" spellings. */
export function readText(which: StorageArea, key: string): string | null {
  let raw: string | null;
  try {
    raw = area(which)?.getItem(key) ?? null;
  } catch {
    return null;
  }
  if (raw === null || raw === "" || raw === "undefined" || raw === "null") return null;
  return raw;
}

/** The parsed JSON of a key, or null when it is absent or unreadable. */
export function readJson<T = unknown>(which: StorageArea, key: string): T | null {
  const raw = readText(which, key);
  if (raw === null) return null;
  try {
    const value: unknown = JSON.parse(raw);
    return value === null || value === undefined ? null : (value as T);
  } catch {
    return null;
  }
}

/** Like readJson, but only plain objects count. */
export function readObject<T extends object = Record<string, unknown>>(
  which: StorageArea,
  key: string,
): T | null {
  const value = readJson(which, key);
  return value !== null && typeof value === "object" && !Array.isArray(value) ? (value as T) : null;
}

export function writeText(which: StorageArea, key: string, value: string): void {
  try {
    area(which)?.setItem(key, value);
  } catch {
    // A full or disabled storage only loses the remembered value.
  }
}

export function writeJson(which: StorageArea, key: string, value: unknown): void {
  writeText(which, key, JSON.stringify(value));
}

export function removeKey(which: StorageArea, key: string): void {
  try {
    area(which)?.removeItem(key);
  } catch {
    // Nothing to remove from a storage that cannot be reached.
  }
}

export function clearArea(which: StorageArea): void {
  try {
    area(which)?.clear();
  } catch {
    // Same as above.
  }
}
