import { beforeEach, describe, expect, it } from "vitest";
import type { NotificationRecord } from "../api/types";
import { pendingInviteOf, type PendingInvite } from "./invites";
import { pageRows } from "./pageRows";
import { CHAT_SOUND, soundFor } from "./sounds";
import {
  INBOX_PINNED_KEY,
  isOrganisationPage,
  panelMode,
  readPinned,
  reservedWidth,
  writePinned,
} from "./pinnedInbox";

describe("pinned inbox", () => {
  it.each([
    { open: false, pinned: true, insideOrganisation: true, mode: "closed", width: 0 },
    { open: true, pinned: false, insideOrganisation: true, mode: "over-page", width: 0 },
    { open: true, pinned: true, insideOrganisation: true, mode: "pinned", width: 400 },
    // Outside an organisation no page makes room: a pinned panel opens over the page.
    { open: true, pinned: true, insideOrganisation: false, mode: "over-page", width: 0 },
  ])("open $open, pinned $pinned, organisation $insideOrganisation → $mode", (c) => {
    const mode = panelMode(c);
    expect(mode).toBe(c.mode);
    expect(reservedWidth(mode)).toBe(c.width);
  });

  it.each([
    ["/c/6f1c", true],
    ["/c/6f1c/notification", true],
    ["/c/6f1c/e/9a/t/77/k", true],
    ["/c", false],
    ["/manage-enterprises", false],
    ["/onboarding/enterprise", false],
  ])("%s is an organisation page: %s", (path, inside) => {
    expect(isOrganisationPage(path)).toBe(inside);
  });

  describe("remembered choice", () => {
    beforeEach(() => localStorage.clear());

    it("survives as a stored flag and is forgotten when unpinned", () => {
      expect(readPinned()).toBe(false);
      writePinned(true);
      expect(localStorage.getItem(INBOX_PINNED_KEY)).toBe("true");
      expect(readPinned()).toBe(true);
      writePinned(false);
      expect(localStorage.getItem(INBOX_PINNED_KEY)).toBeNull();
      expect(readPinned()).toBe(false);
    });

    it.each(["false", "undefined", "null", "", "{"])("a stored %j is not pinned", (raw) => {
      localStorage.setItem(INBOX_PINNED_KEY, raw);
      expect(readPinned()).toBe(false);
    });
  });
});

const note = (id: number, minute: number, verified = false): NotificationRecord => ({
  id,
  notification_type: "card",
  context: { type: "responsable_card" },
  verified,
  archived: false,
  is_invite: false,
  card: null,
  card_id: null,
  environment_id: null,
  chat_id: null,
  environment: null,
  created_at: `2026-12-15T10:${String(minute).padStart(2, "0")}:00Z`,
});

describe("notifications page rows", () => {
  // Page 2 was loaded after a new notification pushed #3 from page 1 onto it.
  const pages = [[note(5, 50), note(4, 40, true), note(3, 30)], [note(3, 30), note(2, 20, true)], undefined];

  it.each([
    { filter: "all", readHere: [], ids: [5, 4, 3, 2] },
    { filter: "archived", readHere: [], ids: [5, 4, 3, 2] },
    { filter: "unread", readHere: [], ids: [5, 3] },
    // Opened here before the service answered: no longer unread.
    { filter: "unread", readHere: [5], ids: [3] },
    { filter: "all", readHere: [5], ids: [5, 4, 3, 2] },
  ] as const)("$filter with $readHere read here → $ids", ({ filter, readHere, ids }) => {
    expect(pageRows(pages, filter, new Set(readHere)).map((n) => n.id)).toEqual(ids);
  });
});

describe("the invitation of an invitation notification", () => {
  const invites: PendingInvite[] = [
    { invite_uuid: "inv-a", enterprise_id: 7, enterprise_name: "Acme" },
    { uuid: "inv-b", enterprise_id: 9, enterprise_name: "Beta" },
  ];

  it.each([
    { context: { invite_uuid: "inv-b", enterprise_id: 7 }, found: 9 },
    { context: { invite_uuid: "inv-a" }, found: 7 },
    // An older notification without the invitation's uuid: by its organisation.
    { context: { enterprise_id: 9 }, found: 9 },
    { context: { invite_uuid: "gone", enterprise_id: 8 }, found: undefined },
    // As the service writes it: the organisation invited to by name.
    { context: { type: "enterprise_invite", name: "Beta", sender_name: "Ana" }, found: 9 },
    { context: { enterprise_name: "Acme", name: "Beta" }, found: 7 },
    { context: { name: "Gamma" }, found: undefined },
    { context: {}, found: undefined },
    { context: null, found: undefined },
  ])("$context → $found", ({ context, found }) => {
    expect(pendingInviteOf(context, invites)?.enterprise_id).toBe(found);
  });
});

describe("sounds", () => {
  it.each([
    ["chat.message.received", CHAT_SOUND],
    ["notification.received", null],
    ["user.invite.received", null],
  ] as const)("%s plays %s", (notice, sound) => {
    expect(soundFor(notice)).toBe(sound);
  });
});
