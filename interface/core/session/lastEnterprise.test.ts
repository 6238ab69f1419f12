import { describe, expect, it } from "vitest";
import { normaliseLastEnterprise } from "./lastEnterprise";

const A = "3f2504e0-4f89-41d3-9a0c-0305e82c3301";
const B = "c56a4180-65aa-42ec-a945-5fd21dec0538";

describe("last enterprise", () => {
  it.each([
    ["top-level last uuid", { last_enterprise_uuid: A, current_enterprise_uuid: B }, A, null],
    ["current uuid when last is missing", { current_enterprise_uuid: B }, B, null],
    [
      "invalid last uuid is skipped",
      { last_enterprise_uuid: "nope", enterprise: { uuid: B } },
      B,
      null,
    ],
    ["enterprise.uuid", { enterprise: { uuid: A } }, A, null],
    ["user's last uuid", { user: { last_enterprise_uuid: A } }, A, null],
    ["user's current uuid", { user: { current_enterprise_uuid: B } }, B, null],
    ["user's current_enterprise as uuid text", { user: { current_enterprise: A } }, A, null],
    ["top-level current_enterprise as uuid text", { current_enterprise: B }, B, null],
    ["uuid with spaces is trimmed", { last_enterprise_uuid: `  ${A} ` }, A, null],
    ["numeric id from the user", { user: { current_enterprise: 7 } }, null, 7],
    ["numeric text id from the user", { user: { current_enterprise: "12" } }, null, 12],
    ["top-level numeric id", { current_enterprise: 3 }, null, 3],
    [
      "user id wins over top-level",
      { user: { current_enterprise: 5 }, current_enterprise: 9 },
      null,
      5,
    ],
    [
      "zero and negatives are no id",
      { user: { current_enterprise: 0 }, current_enterprise: -2 },
      null,
      null,
    ],
    ["non-numeric text is no id", { current_enterprise: "abc" }, null, null],
    ["empty reply", {}, null, null],
    ["not an object", "nonsense", null, null],
    ["null", null, null, null],
    ["uuid found: id not taken", { last_enterprise_uuid: A, current_enterprise: 4 }, A, null],
  ])("%s", (_label, reply, uuid, id) => {
    const result = normaliseLastEnterprise(reply);
    expect(result.uuid).toBe(uuid);
    expect(result.id).toBe(id);
  });

  it("passes the invitation through", () => {
    const invited = { uuid: A, name: "Acme" };
    expect(normaliseLastEnterprise({ invite_accepted: true, invited_enterprise: invited })).toEqual(
      {
        uuid: null,
        id: null,
        invite_accepted: true,
        invited_enterprise: invited,
      },
    );
  });
});
