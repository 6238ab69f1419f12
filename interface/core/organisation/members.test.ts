import { describe, expect, it } from "vitest";
import { readEnterpriseUsers, readOrganisationMembers } from "./members";

describe("readOrganisationMembers", () => {
  it.each([
    ["no body", undefined, []],
    ["no list", { users: null }, []],
    [
      "entries wrapping the user",
      { users: [{ user: { id: 1, name: "Ana", role: "owner" } }] },
      [{ id: 1, role: "owner" }],
    ],
    [
      "numeric-string ids, a bare user, a missing role",
      { users: [{ user: { id: "7" } }, { id: 8, role: " Manager " }] },
      [
        { id: 7, role: "member" },
        { id: 8, role: "Manager" },
      ],
    ],
    [
      "the same user twice: the first entry wins",
      { users: [{ user: { id: 2, role: "manager" } }, { user: { id: 2, role: "member" } }] },
      [{ id: 2, role: "manager" }],
    ],
    [
      "entries without a usable id are dropped",
      { users: [{ user: { id: "x" } }, { user: null }, "3", { user: { id: 1.5 } }] },
      [],
    ],
  ])("%s", (_case, body, expected) => {
    expect(readOrganisationMembers(body).map(({ id, role }) => ({ id, role }))).toEqual(expected);
  });
});

describe("readEnterpriseUsers", () => {
  it.each([
    ["under data", { data: [{ id: 1, photo: "a.png" }] }, [{ id: 1, photo: "a.png" }]],
    ["the answer itself", [{ id: "2", profile_picture: "b.png" }], [{ id: 2, photo: "b.png" }]],
    ["no photo", { data: [{ id: 3, photo: "" }] }, [{ id: 3, photo: null }]],
    ["neither", { message: "?" }, []],
    ["duplicates", { data: [{ id: 4 }, { id: "4" }] }, [{ id: 4, photo: null }]],
  ])("%s", (_case, body, expected) => {
    expect(readEnterpriseUsers(body).map(({ id, photo }) => ({ id, photo }))).toEqual(expected);
  });
});
