// The two interface languages and how other values map onto them.
export const SUPPORTED_LANGUAGES = ["pt-BR", "en"] as const;
export type Language = (typeof SUPPORTED_LANGUAGES)[number];
export const DEFAULT_LANGUAGE: Language = "pt-BR";
/** Local storage (and cookie) key of the chosen language. */
export const LANGUAGE_STORAGE_KEY = "interfaceLanguage";

/** The value itself when it is exactly one of the two codes, else null. */
export function supportedLanguage(value: string | null | undefined): Language | null {
  const trimmed = value?.trim();
  return SUPPORTED_LANGUAGES.find((lng) => lng === trimmed) ?? null;
}

/** The `lang` the service receives: "en" for any English, else "pt-BR". */
export function languageForRequests(current: string | null | undefined): Language {
  return current?.startsWith("en") ? "en" : "pt-BR";
}

/** Names shown in the language menus; never translated, so each reads in its own language. */
export const LANGUAGE_NAMES: Record<Language, { name: string; short: string }> = {
  "pt-BR": { name: "Português (BR)", short: "PT" },
  en: { name: "English", short: "EN" },
};
