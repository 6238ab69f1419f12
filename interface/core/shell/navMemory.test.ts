import { beforeEach, describe, expect, it } from "vitest";
import {
  environmentViewFor,
  mergeNavMemory,
  navMemoryKey,
  navMemoryPatchFor,
  readNavMemory,
  rememberedRoute,
  sanitiseNavMemory,
  writeNavMemory,
  type NavMemory,
} from "./navMemory";

const NOW = new Date("2026-01-02T03:04:05.000Z");
const empty = (): NavMemory => sanitiseNavMemory(null, NOW);

describe("remembered routes", () => {
  it.each([
    ["/c/E", "/c/E"],
    ["/c/E/", "/c/E"],
    ["/c/E///", "/c/E"],
    ["/c/E/inbox", "/c/E/inbox"],
    ["/c/E/notification?x=1#top", "/c/E/notification"],
    ["/c/E/notes", "/c/E/notes"],
    ["/c/E/calendar", "/c/E/calendar"],
    ["/c/E/graphics", "/c/E/graphics"],
    ["/c/E/f/12", "/c/E/f/12"],
    ["/c/E/e/V/k", "/c/E/e/V/k"],
    ["/c/E/e/V/list/", "/c/E/e/V/list"],
    ["/c/E/e/V/t/9/k", "/c/E/e/V/k"],
    ["/c/E/e/V/t/9/card", "/c/E/e/V/k"],
    ["/c/E/e/V/calendar", null],
    ["/c/E/e/V/graphics", null],
    ["/c/E/settings", null],
    ["/c/E/my-tasks/list", null],
    ["/c/E/chat/3/messages", null],
    ["/", null],
    ["/login", null],
  ])("%s → %s", (path, route) => {
    expect(rememberedRoute(path)).toBe(route);
  });
});

describe("patches", () => {
  it.each([
    ["home visit", "/c/E", {}, { lastMainRoute: "/c/E" }],
    ["same route again", "/c/E/", { lastMainRoute: "/c/E" }, null],
    [
      "board view",
      "/c/E/e/V/k",
      {},
      { lastMainRoute: "/c/E/e/V/k", lastEnvironmentViewByEnvUuid: { V: "k" } },
    ],
    [
      "list view changes only the view",
      "/c/E/e/V/list",
      { lastMainRoute: "/c/E/e/V/list", lastEnvironmentViewByEnvUuid: { V: "k" } },
      { lastEnvironmentViewByEnvUuid: { V: "list" } },
    ],
    [
      "card route counts as the board",
      "/c/E/e/V/t/1/card",
      { lastMainRoute: "/c/E/e/V/k", lastEnvironmentViewByEnvUuid: { V: "k" } },
      null,
    ],
    ["not remembered", "/c/E/settings", {}, null],
  ] as Array<[string, string, Partial<NavMemory>, unknown]>)(
    "%s",
    (_label, path, current, patch) => {
      expect(navMemoryPatchFor(path, { ...empty(), ...current })).toEqual(patch);
    },
  );
});

describe("reading and merging", () => {
  it.each([
    ["missing", null, empty()],
    ["not an object", "x", empty()],
    [
      "drops bad views and folder flags",
      {
        version: 1,
        updatedAt: "2025-01-01T00:00:00.000Z",
        lastMainRoute: "/c/E",
        lastEnvironmentViewByEnvUuid: { a: "k", b: "list", c: "calendar", d: 3 },
        openFoldersById: { 1: true, 2: false, 3: "yes", 4: 1 },
      },
      {
        version: 1,
        updatedAt: "2025-01-01T00:00:00.000Z",
        lastMainRoute: "/c/E",
        lastEnvironmentViewByEnvUuid: { a: "k", b: "list" },
        openFoldersById: { 1: true, 2: false },
      },
    ],
    [
      "maps of the wrong type",
      { lastEnvironmentViewByEnvUuid: ["k"], openFoldersById: null },
      empty(),
    ],
  ])("%s", (_label, raw, expected) => {
    expect(sanitiseNavMemory(raw, NOW)).toEqual(expected);
  });

  it("merges new fields into the stored ones and stamps the record", () => {
    const current: NavMemory = {
      version: 1,
      updatedAt: "2020-01-01T00:00:00.000Z",
      lastMainRoute: "/c/E",
      lastEnvironmentViewByEnvUuid: { a: "k" },
      openFoldersById: { 1: true },
    };
    expect(
      mergeNavMemory(
        current,
        { lastEnvironmentViewByEnvUuid: { b: "list" }, openFoldersById: { 1: false, 2: true } },
        NOW,
      ),
    ).toEqual({
      version: 1,
      updatedAt: NOW.toISOString(),
      lastMainRoute: "/c/E",
      lastEnvironmentViewByEnvUuid: { a: "k", b: "list" },
      openFoldersById: { 1: false, 2: true },
    });
  });

  describe("in storage", () => {
    beforeEach(() => localStorage.clear());
    it("writes per user and organisation and reads unreadable records as empty", () => {
      writeNavMemory(5, 9, { lastMainRoute: "/c/E/notes" });
      expect(readNavMemory(5, 9).lastMainRoute).toBe("/c/E/notes");
      expect(readNavMemory(5, 10).lastMainRoute).toBeUndefined();
      localStorage.setItem(navMemoryKey(5, 9), "{broken");
      expect(readNavMemory(5, 9).lastEnvironmentViewByEnvUuid).toEqual({});
    });
  });
});

describe("environment view for the sidebar", () => {
  it.each([
    [
      "remembered for the environment",
      { lastEnvironmentViewByEnvUuid: { V: "list" as const } },
      "list",
    ],
    ["from the last route", { lastMainRoute: "/c/E/e/W/list" }, "list"],
    ["last route not an environment", { lastMainRoute: "/c/E/notes" }, "k"],
    ["nothing known", {}, "k"],
  ])("%s", (_label, memory, view) => {
    expect(environmentViewFor("V", { ...empty(), ...memory })).toBe(view);
  });
});
