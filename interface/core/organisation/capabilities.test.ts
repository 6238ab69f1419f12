import { describe, expect, it } from "vitest";
import { roleFlags } from "../session/roles";
import { capabilitiesOf } from "./capabilities";

// Columns: settings, owner pages, invite, remove, change roles, organisation menu, structure.
type Row = [boolean, boolean, boolean, boolean, boolean, boolean, boolean];
const MEMBER: Row = [false, false, false, false, false, false, false];
const MANAGER: Row = [true, false, true, true, false, true, true];
const OWNER: Row = [true, true, true, true, true, true, true];

describe("capabilities by role", () => {
  it.each([
    { role: "member", user: 1, owner: 2, known: true, row: MEMBER },
    { role: "Membro", user: 1, owner: 2, known: true, row: MEMBER },
    { role: "manager", user: 1, owner: 2, known: true, row: MANAGER },
    { role: "owner", user: 1, owner: 2, known: true, row: OWNER },
    { role: "PROPRIETÁRIO", user: 1, owner: 2, known: true, row: OWNER },
    { role: "proprietário", user: 1, owner: 2, known: true, row: OWNER },
    // The owner of record is an owner whatever the role says.
    { role: "member", user: 5, owner: 5, known: true, row: OWNER },
    // Unknown strings only keep the settings area open (the guard stops plain members only).
    {
      role: "visitante",
      user: 1,
      owner: 2,
      known: true,
      row: [true, false, false, false, false, false, false] as Row,
    },
    // While the role is unknown nothing role-bound is offered, even to the owner of record.
    { role: null, user: 5, owner: 5, known: false, row: MEMBER },
    { role: "owner", user: 1, owner: 2, known: false, row: MEMBER },
  ])("$role (user $user, owner $owner, known $known)", ({ role, user, owner, known, row }) => {
    const c = capabilitiesOf(roleFlags(role, user, owner), known);
    expect([
      c.settingsArea,
      c.ownerPages,
      c.inviteMembers,
      c.removeMembers,
      c.changeRoles,
      c.organisationMenu,
      c.manageStructure,
    ]).toEqual(row);
  });
});
