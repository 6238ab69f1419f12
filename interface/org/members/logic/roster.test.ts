import { describe, expect, it } from "vitest";
import type { OrganisationMember } from "../../../core/organisation/members";
import type { Invitation } from "../api/requests";
import {
  LEADS_TEXT,
  invitationsOfTab,
  isValidEmail,
  memberCounts,
  removalFailure,
  sortedMembers,
  storedAddress,
  typedAddresses,
} from "./roster";

const person = (id: number, role: string): OrganisationMember => ({
  id,
  name: `P${id}`,
  email: `p${id}@x.com`,
  role,
});

describe("the member list", () => {
  const list = [
    person(1, "member"),
    person(2, "Owner"),
    person(3, "consultor"),
    person(4, "manager"),
    person(5, "member"),
    person(6, "owner"),
  ];

  it("sorts by badge, keeping the service's order within a badge, unknown roles last", () => {
    expect(sortedMembers(list).map((m) => m.id)).toEqual([2, 6, 4, 1, 5, 3]);
  });

  it("counts each badge; an unknown role counts only in the total", () => {
    expect(memberCounts(list)).toEqual({ total: 6, owners: 2, managers: 1, members: 2 });
  });
});

describe("invitation tabs", () => {
  const invites: Invitation[] = [
    ...["pending", "expired", "cancelled", "revoked", "accepted"].map((status): Invitation => ({
      uuid: status,
      email: `${status}@x.com`,
      status,
    })),
    { uuid: "no-status", email: "n@x.com" },
  ];
  it.each([
    { tab: "invites" as const, uuids: ["pending", "expired", "no-status"] },
    { tab: "inactive" as const, uuids: ["cancelled", "revoked"] },
    { tab: "active" as const, uuids: [] },
  ])("$tab", ({ tab, uuids }) => {
    expect(invitationsOfTab(invites, tab).map((i) => i.uuid)).toEqual(uuids);
  });
});

describe("a failed removal", () => {
  it.each([
    { status: 422, message: LEADS_TEXT, kind: "has-tasks" },
    { status: 422, message: "O membro é responsável por alguns leads ainda", kind: "has-tasks" },
    {
      status: 403,
      message: "O proprietário da empresa não pode ser removido.",
      kind: "owner",
    },
    { status: 403, message: "The enterprise OWNER cannot be removed.", kind: "owner" },
    { status: 422, message: "The enterprise owner cannot be removed.", kind: "other" },
    {
      status: 403,
      message: "Apenas gerentes e proprietários podem remover membros.",
      kind: "owner",
    },
    { status: 500, message: "Erro desconhecido", kind: "other" },
  ])("$status $message → $kind", ({ status, message, kind }) => {
    expect(removalFailure({ status, message })).toBe(kind);
  });
});

describe("invitation addresses", () => {
  it.each([
    ["ana@example.com", true],
    ["ana@example", false],
    ["@example.com", false],
    ["ana @example.com", false],
    ["ana@@example.com", false],
    ["a@b.co", true],
  ])("%s valid: %s", (text, valid) => {
    expect(isValidEmail(text)).toBe(valid);
  });

  it("splits several typed addresses and uses a known user's stored spelling", () => {
    expect(typedAddresses(" a@x.com, b@y.com;c@z.com\n d@w.com ")).toEqual([
      "a@x.com",
      "b@y.com",
      "c@z.com",
      "d@w.com",
    ]);
    expect(storedAddress("ANA@Example.com", [{ email: "ana@example.com" }])).toBe(
      "ana@example.com",
    );
    expect(storedAddress("new@example.com", [{ email: "ana@example.com" }])).toBe(
      "new@example.com",
    );
  });
});
