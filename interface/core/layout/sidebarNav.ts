// What the sidebar's switcher and link group point at, and which entry the path highlights.

export type SwitcherEntry = "home" | "myTasks" | "calendar" | "notes" | "chat";

export const SWITCHER_ENTRIES: ReadonlyArray<{ entry: SwitcherEntry; labelKey: string }> = [
  { entry: "home", labelKey: "home_button" },
  { entry: "myTasks", labelKey: "my_tasks_text" },
  { entry: "calendar", labelKey: "sidebar.nav_main.calendar" },
  { entry: "notes", labelKey: "my_notes" },
  { entry: "chat", labelKey: "chat_text" },
];

export function activeSwitcherEntry(pathname: string): SwitcherEntry {
  if (pathname.includes("/chat")) return "chat";
  if (pathname.includes("/my-tasks/list")) return "myTasks";
  if (pathname.includes("/my-tasks/calendar")) return "calendar";
  if (pathname.includes("/notes")) return "notes";
  return "home";
}

/** Conversation mode: a chat path, or the query parameter `sidebar` set to "chat". */
export function isChatMode(pathname: string, search: URLSearchParams): boolean {
  return pathname.includes("/chat") || search.get("sidebar") === "chat";
}

/**
 * Where an entry leads. Conversations open the current conversation, else the first known one,
 * else the conversation list, with the sidebar in conversation mode.
 */
export function switcherTarget(
  entry: SwitcherEntry,
  enterpriseUuid: string,
  conversations: { currentChatId?: string | null; firstChatId?: string | null } = {},
): string {
  const base = `/c/${enterpriseUuid}`;
  switch (entry) {
    case "home":
      return base;
    case "myTasks":
      return `${base}/my-tasks/list`;
    case "calendar":
      return `${base}/my-tasks/calendar`;
    case "notes":
      return `${base}/notes`;
    case "chat": {
      const chatId = conversations.currentChatId ?? conversations.firstChatId ?? null;
      return chatId ? `${base}/chat/${chatId}/messages?sidebar=chat` : `${base}/chat?sidebar=chat`;
    }
  }
}

export const MORE_OPTIONS: ReadonlyArray<{ labelKey: string; path: string }> = [
  { labelKey: "environment_text", path: "settings" },
  { labelKey: "my_forms", path: "profile/profile-enterprise/forms" },
  { labelKey: "models_text", path: "models" },
  { labelKey: "settings_text", path: "profile/profile-enterprise" },
  { labelKey: "trash_text", path: "trash" },
];

/** A link of the group is current when the path is its page (or, for settings, below it). */
export function isCurrentLink(pathname: string, enterpriseUuid: string, path: string): boolean {
  const target = `/c/${enterpriseUuid}/${path}`;
  const bare = pathname.replace(/\/+$/, "");
  if (path === "profile/profile-enterprise") {
    return bare.startsWith(target) && !bare.startsWith(`${target}/forms`);
  }
  return bare === target || bare.startsWith(`${target}/`);
}
