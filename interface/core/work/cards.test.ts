import { describe, expect, it } from "vitest";
import {
  cardLabels,
  cardStatus,
  cardTitle,
  collectMentions,
  isCardUuid,
  matchesCardRef,
  readContentDocument,
  responsibleUserId,
} from "./cards";

describe("cards", () => {
  it.each([
    [{}, "pending"],
    [{ progress: "2025-01-01 10:00:00" }, "in_progress"],
    [{ date_conclusion: "2025-01-02 10:00:00" }, "completed"],
    [{ date_conclusion: "2025-01-02", progress: "2025-01-01" }, "completed"],
    [{ date_conclusion: "null", progress: "" }, "pending"],
  ])("status of %j is %s", (card, status) => expect(cardStatus(card)).toBe(status));

  it("shows blank titles as untitled and only asks details for real uuids", () => {
    expect([cardTitle({ title: "   " }), cardTitle({ title: "Ligar" })]).toEqual([null, "Ligar"]);
    expect(isCardUuid("3f6c1b9e-2a4d-4c8e-9b1a-7d2e5f8a0c11")).toBe(true);
    expect(isCardUuid("temp-0.123")).toBe(false);
    expect(isCardUuid("123456789012345678901234567890123")).toBe(false);
  });

  it.each([
    [{ card_id: 5 }, { id: "5" }, true],
    [{ card: { uuid: "u-1" } }, { uuid: " u-1 " }, true],
    [{ id: 1, card: { id: 2 } }, { id: 2 }, true],
    [{ card_id: null }, { id: null }, false],
    [{ card_id: 5 }, { id: 6, uuid: "u-5" }, false],
  ])("item %j matches %j: %s", (item, ref, match) => {
    expect(matchesCardRef(item, ref)).toBe(match);
  });

  it("reads the user of a responsible link in order", () => {
    expect(
      [{ user: { id: 3 }, user_id: 4, id: 5 }, { user_id: "4", id: 5 }, { id: 5 }, {}].map(
        responsibleUserId,
      ),
    ).toEqual([3, 4, 5, null]);
  });

  it("draws each label once and skips associations without one", () => {
    const labels = cardLabels({
      label_cards_active: [
        { id: 1, label_card_id: 10, label_card: { id: 10, name: "Bug", color: "#f00" } },
        { id: 2, label_card: null },
        { id: 3, label_card: { id: 10, name: "Bug again" } },
        { id: 4, label_id: 11, name: "Old", label: { id: 11, name: "Old" } },
      ],
    });
    expect(labels.map((label) => [label.associationId, label.labelId, label.name])).toEqual([
      [1, 10, "Bug"],
      [4, 11, "Old"],
    ]);
  });

  it("opens plain text as one paragraph and finds mentions anywhere", () => {
    expect(readContentDocument("ligar amanhã")).toEqual([
      { type: "p", children: [{ text: "ligar amanhã" }] },
    ]);
    expect(readContentDocument("")).toEqual([{ type: "p", children: [{ text: "" }] }]);
    const body = JSON.stringify([
      {
        type: "p",
        children: [
          { text: "oi " },
          { type: "a", url: "user:12", id: "n1", children: [{ text: "@Ana" }] },
          { type: "a", url: "https://x", children: [{ text: "site" }] },
        ],
      },
    ]);
    expect(collectMentions(readContentDocument(body))).toEqual([
      { type: "mention", value: "@Ana", user_id: 12, id: "n1" },
    ]);
  });
});
