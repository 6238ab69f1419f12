// Role classes of an organisation member, read from the role name in any letter case.
import type { Role } from "./types";

const MEMBER = new Set(["member", "membro", "member_alt"]);
const ADMIN = new Set(["admin", "owner", "proprietário", "proprietario"]);
const MANAGER = new Set(["manager", "gerente"]);

export interface RoleFlags {
  roleName: string | null;
  isMember: boolean;
  isAdmin: boolean;
  isManager: boolean;
  isOwner: boolean;
}

export function roleName(role: Role | undefined): string | null {
  if (typeof role === "string") return role;
  if (role && typeof role === "object" && typeof role.role_name === "string") return role.role_name;
  return null;
}

/** `enterpriseOwnerId` is the organisation's `user_id`; owning it makes anyone an owner. */
export function roleFlags(
  role: Role | undefined,
  userId?: number | null,
  enterpriseOwnerId?: number | null,
): RoleFlags {
  const name = roleName(role);
  const lower = name?.toLowerCase() ?? "";
  const isAdmin = ADMIN.has(lower);
  const ownsEnterprise =
    userId !== undefined &&
    userId !== null &&
    enterpriseOwnerId !== undefined &&
    enterpriseOwnerId !== null
      ? Number(userId) === Number(enterpriseOwnerId)
      : false;
  return {
    roleName: name,
    isMember: MEMBER.has(lower),
    isAdmin,
    isManager: MANAGER.has(lower),
    isOwner: isAdmin || ownsEnterprise,
  };
}
