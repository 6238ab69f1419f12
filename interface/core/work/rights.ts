// Rights inside an environment. A grant is an EnvironmentRole; checks for a minimum compare
// ranks. The organisation's owner and manager pass every minimum-rank check; the check for one
// exact role makes no such exception.
import { roleName } from "../session/roles";
import type { Role } from "../session/types";
import type { Environment, EnvironmentRole } from "./types";

export const ENVIRONMENT_ROLE_RANKS: Readonly<Record<EnvironmentRole, number>> = {
  owner: 4,
  complete_access: 3,
  edit: 2,
  comment: 1,
  view: 0,
};

export const ENVIRONMENT_ROLES = Object.keys(ENVIRONMENT_ROLE_RANKS) as EnvironmentRole[];

const reported = new Set<string>();

/** The role a grant spells (trimmed, any case); anything else is "view", reported once. */
export function readEnvironmentRole(value: unknown): EnvironmentRole {
  const text = typeof value === "string" ? value.trim().toLowerCase() : "";
  if (Object.hasOwn(ENVIRONMENT_ROLE_RANKS, text)) return text as EnvironmentRole;
  const shown = String(value);
  if (!reported.has(shown)) {
    reported.add(shown);
    console.warn(
      `[useEnvironmentPermission] non-canonical role_environment "${shown}" — treating as VIEW. Expected one of: owner, complete_access, edit, comment, view.`,
    );
  }
  return "view";
}

export function roleRank(role: EnvironmentRole): number {
  return ENVIRONMENT_ROLE_RANKS[role];
}

/** The organisation roles that pass every minimum-rank check. */
export function passesEveryRankCheck(sessionRole: Role | null | undefined): boolean {
  const name = roleName(sessionRole ?? undefined);
  return name === "Proprietário" || name === "Gerente";
}

type Grantable = Pick<Environment, "user_permission"> | null | undefined;

/** The user's grant in the environment, or null when there is none to read. */
export function grantOf(environment: Grantable): EnvironmentRole | null {
  const permission = environment?.user_permission;
  if (!permission) return null;
  return readEnvironmentRole(permission.role_environment);
}

export function hasMinPermission(
  environment: Grantable,
  minimum: EnvironmentRole,
  sessionRole?: Role | null,
): boolean {
  if (passesEveryRankCheck(sessionRole)) return true;
  const grant = grantOf(environment);
  return grant !== null && roleRank(grant) >= roleRank(minimum);
}

/** Renaming, deleting, settings and members: "complete_access" or the organisation's heads. */
export function canManageEnvironment(environment: Grantable, sessionRole?: Role | null): boolean {
  return hasMinPermission(environment, "complete_access", sessionRole);
}

/** One exact role, compared as the service spelled it. */
export function hasPermission(environment: Grantable, role: EnvironmentRole): boolean {
  return environment?.user_permission?.role_environment === role;
}

/**
 * Whether a guarded part of the interface shows: any of the listed roles held exactly, else the
 * minimum rank when one is given, else at least "complete_access".
 */
export function gateAllows(
  environment: Grantable,
  sessionRole: Role | null | undefined,
  gate: { roles?: EnvironmentRole[]; minimum?: EnvironmentRole },
): boolean {
  if (gate.roles?.some((role) => hasPermission(environment, role))) return true;
  return hasMinPermission(environment, gate.minimum ?? "complete_access", sessionRole);
}
