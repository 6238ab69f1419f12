// Which organisation and environment a request belongs to. The route names them when it can
// ("/c/<enterprise>/e/<environment>/..."); otherwise the selections kept in session storage do.
import { readObject } from "../storage";
import { isUuid } from "../uuid";

export interface Scope {
  enterpriseUuid: string | null;
  environmentUuid: string | null;
}

// "c" must start the path or follow a slash; the environment part is optional.
const SCOPE_IN_PATH = /(?:^|\/)c\/([^/?#]+)(?:\/e\/([^/?#]+))?/;

function decodeSegment(segment: string): string {
  try {
    return decodeURIComponent(segment);
  } catch {
    return segment;
  }
}

function storedUuid(key: string): string | null {
  const uuid = readObject<{ uuid?: unknown }>("session", key)?.uuid;
  return typeof uuid === "string" && uuid !== "" ? uuid : null;
}

export function resolveScopeFromPath(pathname: string): Scope {
  const match = SCOPE_IN_PATH.exec(pathname);
  const fromPathEnterprise = match ? decodeSegment(match[1]) : null;
  const fromPathEnvironment = match && match[2] !== undefined ? decodeSegment(match[2]) : null;
  return {
    // A numeric id or any other non-uuid segment is not a scope; the stored selection is.
    enterpriseUuid: isUuid(fromPathEnterprise)
      ? fromPathEnterprise
      : storedUuid("selectedEnterprise"),
    environmentUuid: fromPathEnvironment ?? storedUuid("selectedEnvironment"),
  };
}

export function resolveScopeFromCurrentTab(): Scope {
  return resolveScopeFromPath(window.location.pathname);
}

const EXACT_EXCEPTIONS = new Set([
  "/auth",
  "/user",
  "/user-language",
  "/users/last-enterprise",
  "/users/verify-currents",
]);
const ENJOY_BY_MAIL = /\/enterprise\/enjoy-by-mail\/[^/]+$/;
const ACCEPT_BY_UUID = /\/enterprise\/accept-invite-by-uuid\/?$/;

/**
 * The request's own path relative to the API base, e.g. "/auth" for "auth?x=1" or
 * "http://host/api/auth". Falls back to the text before "?" when the URL cannot be resolved.
 */
export function requestPath(url: string, baseUrl: string): string {
  try {
    const base = new URL(baseUrl.endsWith("/") ? baseUrl : `${baseUrl}/`);
    const resolved = new URL(url.replace(/^\/+/, ""), base);
    let path = resolved.pathname;
    if (resolved.origin === base.origin && path.startsWith(base.pathname)) {
      path = `/${path.slice(base.pathname.length)}`;
    }
    return path;
  } catch {
    const beforeQuery = url.split("?")[0];
    return beforeQuery.startsWith("/") ? beforeQuery : `/${beforeQuery}`;
  }
}

/** Requests that must not carry scope headers (sign-in, the user's own record, invitations). */
export function isScopeException(path: string): boolean {
  return EXACT_EXCEPTIONS.has(path) || ENJOY_BY_MAIL.test(path) || ACCEPT_BY_UUID.test(path);
}
