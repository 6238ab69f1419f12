// The console's own service client: the API base URL, JSON headers and the administrator's
// bearer token; no user token and no scope headers. A 401 ends the console session.
import { config } from "../../core/config";
import { clearAdminSession, hasStoredAdminToken, storedAdminToken } from "./adminSession";

export class AdminRequestError extends Error {
  constructor(
    readonly status: number,
    message: string,
    readonly body: unknown = null,
  ) {
    super(message);
    this.name = "AdminRequestError";
  }
}

const LOGIN_PATH = "/admin/auth/login";

type SignedOutListener = () => void;
const signedOutListeners = new Set<SignedOutListener>();
let lastSignOut = Number.NEGATIVE_INFINITY;

/** Called (at most once a second) when a console request answers 401. */
export function onAdminSignedOut(listener: SignedOutListener): () => void {
  signedOutListeners.add(listener);
  return () => signedOutListeners.delete(listener);
}

function handleUnauthorized(now: number): void {
  if (now - lastSignOut < 1000) return;
  lastSignOut = now;
  clearAdminSession();
  for (const listener of signedOutListeners) listener();
}

/** For tests: forget the last sign-out time. */
export function resetAdminClientForTests(): void {
  lastSignOut = Number.NEGATIVE_INFINITY;
}

export async function adminRequest<T>(
  method: "GET" | "POST" | "PATCH" | "DELETE",
  path: string,
  body?: unknown,
  params?: Record<string, string>,
): Promise<T> {
  const url = new URL(`${config.apiBaseUrl}${path}`);
  for (const [name, value] of Object.entries(params ?? {})) url.searchParams.set(name, value);
  const headers: Record<string, string> = {
    "Content-Type": "application/json",
    Accept: "application/json",
  };
  const token = storedAdminToken();
  if (token) {
    headers.Authorization = `Bearer ${token}`;
  } else if (hasStoredAdminToken()) {
    // An expired token is never sent: the session ends here, as a 401 would end it. Signing in
    // again goes on without it.
    if (path !== LOGIN_PATH) {
      handleUnauthorized(Date.now());
      throw new AdminRequestError(401, "Sessão expirada.");
    }
    clearAdminSession();
  }
  const response = await fetch(url, {
    method,
    headers,
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  const text = await response.text();
  let parsed: unknown;
  try {
    parsed = text === "" ? null : JSON.parse(text);
  } catch {
    parsed = null;
  }
  if (!response.ok) {
    if (response.status === 401) handleUnauthorized(Date.now());
    const message =
      parsed &&
      typeof parsed === "object" &&
      typeof (parsed as { message?: unknown }).message === "string"
        ? (parsed as { message: string }).message
        : "";
    throw new AdminRequestError(response.status, message, parsed);
  }
  return parsed as T;
}
