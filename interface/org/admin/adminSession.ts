// The administrator's session in local storage, apart from the user's session.
export const ADMIN_TOKEN_KEY = "vorn_admin_token";
export const ADMIN_EXPIRES_KEY = "vorn_admin_token_expires_at";

/** The stored token, or null when absent or at/after its expiry. */
export function storedAdminToken(now: number = Date.now()): string | null {
  const token = localStorage.getItem(ADMIN_TOKEN_KEY);
  if (!token) return null;
  const expires = Date.parse(localStorage.getItem(ADMIN_EXPIRES_KEY) ?? "");
  if (Number.isNaN(expires) || expires <= now) return null;
  return token;
}

/** A token is stored, live or not (an expired one must still be cleared). */
export function hasStoredAdminToken(): boolean {
  return Boolean(localStorage.getItem(ADMIN_TOKEN_KEY));
}

export function storeAdminSession(token: string, expiresAt: string): void {
  localStorage.setItem(ADMIN_TOKEN_KEY, token);
  localStorage.setItem(ADMIN_EXPIRES_KEY, expiresAt);
}

export function clearAdminSession(): void {
  localStorage.removeItem(ADMIN_TOKEN_KEY);
  localStorage.removeItem(ADMIN_EXPIRES_KEY);
}
