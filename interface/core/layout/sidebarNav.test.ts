import { describe, expect, it } from "vitest";
import { activeSwitcherEntry, isCurrentLink, switcherTarget } from "./sidebarNav";

describe("sidebar switcher", () => {
  it.each([
    ["/c/E", "home"],
    ["/c/E/e/V/k", "home"],
    ["/c/E/chat", "chat"],
    ["/c/E/chat/4/messages", "chat"],
    ["/c/E/my-tasks/list", "myTasks"],
    ["/c/E/my-tasks/calendar", "calendar"],
    ["/c/E/my-tasks", "home"],
    ["/c/E/notes", "notes"],
  ])("%s highlights %s", (path, entry) => {
    expect(activeSwitcherEntry(path)).toBe(entry);
  });

  it.each([
    ["home", {}, "/c/E"],
    ["myTasks", {}, "/c/E/my-tasks/list"],
    ["calendar", {}, "/c/E/my-tasks/calendar"],
    ["notes", {}, "/c/E/notes"],
    ["chat", { currentChatId: "7", firstChatId: "1" }, "/c/E/chat/7/messages?sidebar=chat"],
    ["chat", { firstChatId: "1" }, "/c/E/chat/1/messages?sidebar=chat"],
    ["chat", {}, "/c/E/chat?sidebar=chat"],
  ] as const)("%s %j → %s", (entry, conversations, target) => {
    expect(switcherTarget(entry, "E", conversations)).toBe(target);
  });
});

describe("more-options links", () => {
  it.each([
    ["/c/E/settings", "settings", true],
    ["/c/E/trash/", "trash", true],
    ["/c/E/models/3", "models", true],
    ["/c/E/profile/profile-enterprise/information", "profile/profile-enterprise", true],
    ["/c/E/profile/profile-enterprise/forms", "profile/profile-enterprise", false],
    ["/c/E/profile/profile-enterprise/forms", "profile/profile-enterprise/forms", true],
    ["/c/E/settingsx", "settings", false],
    ["/c/F/trash", "trash", false],
  ])("%s with %s current=%s", (pathname, path, current) => {
    expect(isCurrentLink(pathname, "E", path)).toBe(current);
  });
});
