// The tabs of the account settings page, chosen by the query parameter `tab`. Older links use
// "idioma" (the route "language") and "preferencias"; an unknown value opens the first tab.
export const ACCOUNT_TABS = [
  "information",
  "security",
  "language",
  "notifications",
  "affiliates",
] as const;
export type AccountTab = (typeof ACCOUNT_TABS)[number];

const ALIASES: Record<string, AccountTab> = { idioma: "language", preferencias: "notifications" };

export function accountTab(value: string | null): AccountTab {
  if (value === null) return "information";
  return ACCOUNT_TABS.find((tab) => tab === value) ?? ALIASES[value] ?? "information";
}

/** Where each tab's name comes from; the notification and referral tabs share others' keys. */
export const TAB_LABEL_KEYS: Record<AccountTab, string> = {
  information: "profile_tab_information",
  security: "profile_tab_security",
  language: "profile_tab_language",
  notifications: "profile_tab_notifications",
  affiliates: "affiliates_text",
};
