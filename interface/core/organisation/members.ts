// The people of an organisation, as several features read them: the member list (with each
// member's organisation role) and the users the mention and member pickers offer.
import { api } from "../api/client";
import { bodyOf } from "../api/request";
import type { UserSummary } from "../work/types";
import { field, isRecord, readId, readText } from "../work/values";

/** A member of the organisation; `role` as the service sends it ("owner", "manager", "member"). */
export interface OrganisationMember extends UserSummary {
  role: string;
}

/** Only entries with a usable id, each user once (the first entry wins). */
function uniqueUsers<T extends UserSummary>(entries: unknown[], read: (raw: unknown) => T | null) {
  const seen = new Set<number>();
  const users: T[] = [];
  for (const raw of entries) {
    const user = read(raw);
    if (user === null || seen.has(user.id)) continue;
    seen.add(user.id);
    users.push(user);
  }
  return users;
}

function readUser(raw: unknown): UserSummary | null {
  if (!isRecord(raw)) return null;
  const id = readId(raw.id);
  return id === null ? null : { ...raw, id };
}

/** The `users` of the member list: entries `{user: {…}}` (a bare user is read as well). */
export function readOrganisationMembers(body: unknown): OrganisationMember[] {
  const users = field(body, "users");
  return uniqueUsers(Array.isArray(users) ? users : [], (entry) => {
    const user = readUser(field(entry, "user") ?? entry);
    return user === null ? null : { ...user, role: readText(user.role, "member").trim() };
  });
}

/** The picker list: `data`, else the answer itself. */
export function readEnterpriseUsers(body: unknown): UserSummary[] {
  const data = field(body, "data");
  const list = Array.isArray(data) ? data : Array.isArray(body) ? body : [];
  return uniqueUsers(list, (raw) => {
    const user = readUser(raw);
    if (user === null) return null;
    return { ...user, photo: readText(user.photo) || readText(user.profile_picture) || null };
  });
}

export async function fetchOrganisationMembers(
  enterpriseId: number,
): Promise<OrganisationMember[]> {
  return readOrganisationMembers(await bodyOf(api.get(`/enterprise/all-users/${enterpriseId}`)));
}

export async function fetchEnterpriseUsers(enterpriseId: number): Promise<UserSummary[]> {
  return readEnterpriseUsers(await bodyOf(api.get(`/enterprise/${enterpriseId}/users`)));
}
