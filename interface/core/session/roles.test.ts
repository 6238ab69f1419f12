import { describe, expect, it } from "vitest";
import { roleFlags } from "./roles";

describe("role flags", () => {
  it.each([
    // role, user id, organisation owner id → member, admin, manager, owner
    ["member", 1, 2, [true, false, false, false]],
    ["Membro", 1, 2, [true, false, false, false]],
    ["member_alt", 1, 2, [true, false, false, false]],
    ["admin", 1, 2, [false, true, false, true]],
    ["OWNER", 1, 2, [false, true, false, true]],
    ["Proprietário", 1, 2, [false, true, false, true]],
    ["proprietario", 1, 2, [false, true, false, true]],
    ["manager", 1, 2, [false, false, true, false]],
    ["Gerente", 1, 2, [false, false, true, false]],
    ["member", 7, 7, [true, false, false, true]],
    [{ role_name: "gerente" }, 1, 2, [false, false, true, false]],
    [{ role_name: null }, 1, 2, [false, false, false, false]],
    [null, 3, 3, [false, false, false, true]],
    [null, null, null, [false, false, false, false]],
    ["guest", 1, 2, [false, false, false, false]],
  ] as const)(
    "%j (user %s, owner %s)",
    (role, userId, ownerId, [member, admin, manager, owner]) => {
      const flags = roleFlags(role, userId, ownerId);
      expect([flags.isMember, flags.isAdmin, flags.isManager, flags.isOwner]).toEqual([
        member,
        admin,
        manager,
        owner,
      ]);
    },
  );
});
