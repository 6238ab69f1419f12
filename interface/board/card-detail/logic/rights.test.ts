import { describe, expect, it } from "vitest";
import { cardRights, type CardRights } from "./rights";

const granted = (id: number, role: string) => ({ id, user_permission: { role_environment: role } });
const CARD_ENV = 7;

describe("what the user may do on the open card", () => {
  it.each<[string, Parameters<typeof cardRights>, CardRights]>([
    [
      "edit on the card",
      [{ role_environment: "edit" }, "member", { environment: null, cardEnvironmentId: CARD_ENV }],
      { canEdit: true, canComment: true },
    ],
    [
      "comment only",
      [
        { role_environment: " Comment " },
        "member",
        { environment: null, cardEnvironmentId: CARD_ENV },
      ],
      { canEdit: false, canComment: true },
    ],
    [
      "view only",
      [{ role_environment: "view" }, null, { environment: null, cardEnvironmentId: CARD_ENV }],
      { canEdit: false, canComment: false },
    ],
    [
      // Opened by address while another environment where the user edits is open.
      "view on the card, edit in the open environment",
      [
        { role_environment: "view" },
        "member",
        { environment: granted(3, "edit"), cardEnvironmentId: CARD_ENV },
      ],
      { canEdit: false, canComment: false },
    ],
    [
      "the organisation's manager, whatever the card says",
      [{ role_environment: "view" }, "Gerente", { environment: null, cardEnvironmentId: CARD_ENV }],
      { canEdit: true, canComment: true },
    ],
    [
      "no right in the answer: the open environment's, when it is the card's",
      [
        undefined,
        "member",
        { environment: granted(CARD_ENV, "edit"), cardEnvironmentId: CARD_ENV },
      ],
      { canEdit: true, canComment: true },
    ],
    [
      "no right in the answer and another environment open: nothing offered",
      [undefined, "member", { environment: granted(3, "owner"), cardEnvironmentId: CARD_ENV }],
      { canEdit: false, canComment: false },
    ],
  ])("%s", (_, args, expected) => {
    expect(cardRights(...args)).toEqual(expected);
  });
});
