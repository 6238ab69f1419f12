// The one HTTP client of the interface. Every request gets the bearer token and, unless its
// path is an exception, the organisation and environment scope headers; a 401 while signed in
// ends the session. Token and scope are read at the moment of each request, so switching
// organisation or signing in needs no reconfiguration.
import axios, {
  AxiosHeaders,
  type AxiosError,
  type AxiosProgressEvent,
  type AxiosResponse,
  type InternalAxiosRequestConfig,
} from "axios";
import { config } from "../config";
import { liveSocketId } from "../live/liveClient";
import { readText } from "../storage";
import { notify } from "../shell/toast";
import { isScopeException, requestPath, resolveScopeFromCurrentTab } from "./scope";

export const SESSION_EXPIRED_MESSAGE = "Sessão expirada. Fazendo logout...";

let logoutHandler: () => void = () => {};

/** The session installs its sign-out here; until then a 401 only shows the toast. */
export function setLogoutHandler(handler: () => void): void {
  logoutHandler = handler;
}

export function addSessionHeaders(
  request: InternalAxiosRequestConfig,
  baseUrl: string = config.apiBaseUrl,
): InternalAxiosRequestConfig {
  const headers = AxiosHeaders.from(request.headers);
  const token = readText("local", "token");
  if (token !== null && !headers.has("Authorization")) {
    headers.set("Authorization", `Bearer ${token}`);
  }
  const authenticated = token !== null || headers.has("Authorization");
  if (authenticated && !isScopeException(requestPath(request.url ?? "", baseUrl))) {
    const scope = resolveScopeFromCurrentTab();
    // A caller that names its own scope (probing another organisation) wins.
    if (scope.enterpriseUuid !== null && !headers.has("X-Enterprise-Id")) {
      headers.set("X-Enterprise-Id", scope.enterpriseUuid);
    }
    if (scope.environmentUuid !== null && !headers.has("X-Environment-Id")) {
      headers.set("X-Environment-Id", scope.environmentUuid);
    }
  }
  const socketId = liveSocketId();
  if (socketId !== null && !headers.has("X-Socket-Id")) headers.set("X-Socket-Id", socketId);
  request.headers = headers;
  return request;
}

/**
 * Whether a failed request speaks for the session now stored: it went out with that token. A
 * request sent before a sign-in (without a token, or with the previous one) and answered 401
 * afterwards says nothing about the new session.
 */
function carriedStoredToken(failure: AxiosError, token: string): boolean {
  const sent = AxiosHeaders.from(failure.config?.headers).get("Authorization");
  return typeof sent === "string" && sent === `Bearer ${token}`;
}

/**
 * The sign-out rule for failed replies; the failure itself always reaches the caller. Only a
 * reply that the service actually sent with status 401 counts: a request that got no reply at
 * all (network failure, time-out, a refusal by the web view's cross-origin checks) leaves the
 * session alone, whatever status the transport reports for it.
 */
export function handleFailedReply(failure: AxiosError, baseUrl: string = config.apiBaseUrl): void {
  const status = failure.response?.status;
  if (status !== 401) return;
  const path = requestPath(failure.config?.url ?? "", baseUrl);
  if (path.includes("/auth")) return;
  const token = readText("local", "token");
  if (token === null || !carriedStoredToken(failure, token)) return;
  // Replies failing together show one toast, not one each.
  notify.error(SESSION_EXPIRED_MESSAGE, { id: "session-expired" });
  logoutHandler();
}

export const http = axios.create({
  baseURL: config.apiBaseUrl,
  headers: { "Content-Type": "application/json" },
  withCredentials: true,
});

http.interceptors.request.use((request) => addSessionHeaders(request));
http.interceptors.response.use(undefined, (failure: unknown) => {
  if (axios.isAxiosError(failure)) handleFailedReply(failure);
  return Promise.reject(failure);
});

export interface RequestOptions {
  params?: Record<string, unknown>;
  headers?: Record<string, string>;
  withCredentials?: boolean;
  signal?: AbortSignal;
  onUploadProgress?: (event: AxiosProgressEvent) => void;
}

export type Reply<T> = AxiosResponse<T>;

export const api = {
  get: <T>(path: string, options: RequestOptions = {}): Promise<Reply<T>> =>
    http.get<T>(path, options),
  delete: <T>(path: string, options: RequestOptions = {}): Promise<Reply<T>> =>
    http.delete<T>(path, options),
  post: <T>(path: string, body?: unknown, options: RequestOptions = {}): Promise<Reply<T>> =>
    http.post<T>(path, body, options),
  put: <T>(path: string, body?: unknown, options: RequestOptions = {}): Promise<Reply<T>> =>
    http.put<T>(path, body, options),
  patch: <T>(path: string, body?: unknown, options: RequestOptions = {}): Promise<Reply<T>> =>
    http.patch<T>(path, body, options),
};
