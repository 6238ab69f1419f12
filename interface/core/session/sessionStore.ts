// The stored half of the session: what survives a restart and what a new window starts from.
import { readJson, readObject, readText, writeJson, writeText } from "../storage";
import type { Role, SessionUser, SignInReply } from "./types";

export interface StoredSession {
  user: SessionUser | null;
  token: string | null;
  role: Role;
  permissions: unknown[];
}

export function readStoredSession(): StoredSession {
  const permissions = readJson<unknown>("local", "permissions");
  return {
    user: readObject<SessionUser>("local", "user"),
    token: readText("local", "token"),
    role: readJson<Role>("session", "role"),
    permissions: Array.isArray(permissions) ? permissions : [],
  };
}

export function storeSignIn(reply: SignInReply): void {
  writeJson("local", "user", reply.user);
  writeText("local", "token", reply.token);
  writeJson("session", "role", reply.role ?? null);
  writeJson("local", "permissions", reply.permissions ?? []);
}

export function storeUser(user: SessionUser): void {
  writeJson("local", "user", user);
}
