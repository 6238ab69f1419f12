// Requests of the session: sign-in, sign-up, recovery, verification and the role lookup.
import { api } from "../api/client";
import { toServiceError, type ServiceError } from "../api/errors";
import { bodyOf } from "../api/request";
import { requestLanguage } from "../i18n/i18n";
import { normaliseLastEnterprise, type LastEnterprise } from "./lastEnterprise";
import type { Credentials, EnterpriseRef, Role, SessionUser, SignInReply } from "./types";

export function signIn(credentials: Credentials): Promise<SignInReply> {
  const body: Record<string, unknown> = {
    email: credentials.email,
    password: credentials.password,
    lang: requestLanguage(),
  };
  if (credentials.invite) body.invite = credentials.invite;
  return bodyOf(api.post<SignInReply>("/auth", body, { withCredentials: true }));
}

/** Sign-up and code exchange report `error` beside `message`. */
function withErrorField(failure: unknown): ServiceError {
  const error = toServiceError(failure);
  return { ...error, error: error.error ?? error.errors };
}

export async function exchangeCode(code: string): Promise<SignInReply> {
  try {
    return (await api.post<SignInReply>("/auth/exchange-code", { code })).data;
  } catch (failure) {
    throw withErrorField(failure);
  }
}

export interface SignUpInput {
  name: string;
  email: string;
  password: string;
  token: string | null;
}

export async function signUp(input: SignUpInput): Promise<unknown> {
  try {
    return (await api.post("/user", { ...input, lang: requestLanguage() })).data;
  } catch (failure) {
    throw withErrorField(failure);
  }
}

export function requestPasswordReset(email: string): Promise<unknown> {
  return bodyOf(api.post("/auth/reset-password", { email, lang: requestLanguage() }));
}

export function setNewPassword(tokenResetPassword: string, password: string): Promise<unknown> {
  return bodyOf(
    api.post("/auth/change-password", { token_reset_password: tokenResetPassword, password }),
  );
}

/**
 * Ends the session on the service. The token goes along explicitly: local storage is cleared at
 * once, before the request leaves.
 */
export function endServiceSession(token: string): Promise<unknown> {
  return bodyOf(
    api.post("/auth/logout", undefined, { headers: { Authorization: `Bearer ${token}` } }),
  );
}

export async function fetchRole(enterpriseId: string): Promise<Role> {
  const body = await bodyOf(
    api.get<{ role?: Role }>("/auth/permission", { params: { enterprise_id: enterpriseId } }),
  );
  return body.role ?? null;
}

export async function fetchLastEnterprise(): Promise<LastEnterprise> {
  for (const path of ["/users/last-enterprise", "/users/verify-currents"]) {
    try {
      return normaliseLastEnterprise((await api.get<unknown>(path)).data);
    } catch {
      // Try the next source; with none left the user has no last organisation.
    }
  }
  return { uuid: null, id: null };
}

export async function fetchInvitedEmail(inviteUuid: string): Promise<string | null> {
  const body = await bodyOf(
    api.get<{ email?: string }>(`/enterprise/enjoy-by-mail/${encodeURIComponent(inviteUuid)}`),
  );
  return typeof body.email === "string" ? body.email : null;
}

export function resendVerificationEmail(): Promise<unknown> {
  return bodyOf(api.post("email/verification-notification"));
}

export function changeUnverifiedEmail(email: string): Promise<unknown> {
  return bodyOf(api.put("user/email", { email }));
}

export async function reloadUser(userId: number): Promise<SessionUser | null> {
  const body = await bodyOf(api.get<{ user?: SessionUser }>(`user/${userId}`));
  return body.user ?? null;
}

export function acceptInviteByUuid(enterpriseUuid: string): Promise<unknown> {
  // Sent with empty scope headers: the invitation names its own organisation.
  return bodyOf(
    api.post(
      `enterprise/accept-invite-by-uuid/${encodeURIComponent(enterpriseUuid)}`,
      { uuid: enterpriseUuid },
      { headers: { "X-Enterprise-Id": "", "X-Environment-Id": "" } },
    ),
  );
}

export interface AcceptInviteReply {
  success?: boolean;
  invite_accepted?: boolean;
  user?: SessionUser;
  invited_enterprise?: EnterpriseRef | null;
}

export function acceptInvite(invite: string): Promise<AcceptInviteReply> {
  return bodyOf(api.post<AcceptInviteReply>(`/users/accept-invite/${encodeURIComponent(invite)}`));
}
