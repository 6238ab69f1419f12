import { afterEach, describe, expect, it, vi } from "vitest";
import {
  canManageEnvironment,
  gateAllows,
  hasMinPermission,
  hasPermission,
  readEnvironmentRole,
} from "./rights";

const granted = (role: unknown) => ({ user_permission: { role_environment: role as string } });

afterEach(() => vi.restoreAllMocks());

describe("environment rights", () => {
  it.each([
    ["owner", "owner"],
    [" Complete_Access ", "complete_access"],
    ["EDIT", "edit"],
    ["comment", "comment"],
    ["view", "view"],
  ])("reads %j as %s", (value, role) => expect(readEnvironmentRole(value)).toBe(role));

  it("reads an unknown right as view and reports each distinct value once", () => {
    const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
    expect(readEnvironmentRole("admin-ish")).toBe("view");
    expect(readEnvironmentRole("admin-ish")).toBe("view");
    expect(readEnvironmentRole("superuser")).toBe("view");
    expect(warn.mock.calls.map((call) => call[0])).toEqual([
      '[useEnvironmentPermission] non-canonical role_environment "admin-ish" — treating as VIEW. Expected one of: owner, complete_access, edit, comment, view.',
      '[useEnvironmentPermission] non-canonical role_environment "superuser" — treating as VIEW. Expected one of: owner, complete_access, edit, comment, view.',
    ]);
  });

  it.each([
    // grant, minimum, session role, passes
    ["edit", "edit", "Membro", true],
    ["comment", "edit", "Membro", false],
    [" OWNER ", "complete_access", null, true],
    ["view", "complete_access", "Gerente", true],
    ["view", "owner", "Proprietário", true],
    ["view", "comment", "gerente", false],
    [undefined, "view", "Membro", false],
  ])("grant %j with minimum %s as %j passes: %s", (grant, minimum, session, passes) => {
    const environment = grant === undefined ? {} : granted(grant);
    expect(hasMinPermission(environment, minimum as "edit", session)).toBe(passes);
  });

  it("fails every check without an environment, unless the organisation role passes", () => {
    expect(hasMinPermission(null, "view")).toBe(false);
    expect(canManageEnvironment(undefined, { role_name: "Gerente" })).toBe(true);
    expect(canManageEnvironment(granted("complete_access"))).toBe(true);
    expect(canManageEnvironment(granted("edit"), "Membro")).toBe(false);
  });

  it("checks one exact role without the organisation exception", () => {
    expect(hasPermission(granted("owner"), "owner")).toBe(true);
    expect(hasPermission(granted("Owner"), "owner")).toBe(false);
    expect(hasPermission(granted("complete_access"), "owner")).toBe(false);
  });
});

describe("guarded parts", () => {
  it.each([
    // grant, gate, session role, shows
    ["view", { roles: ["view" as const] }, null, true],
    ["edit", { roles: ["owner" as const] }, null, false],
    ["edit", { minimum: "edit" as const }, null, true],
    ["edit", {}, null, false],
    ["complete_access", {}, null, true],
    ["view", {}, "Gerente", true],
  ])("grant %j behind %j as %j shows: %s", (grant, gate, session, shows) => {
    expect(gateAllows(granted(grant), session, gate)).toBe(shows);
  });
});
