// Translation set-up: one namespace, Portuguese by default and as fallback, tables fetched
// from the public folder. A key without a text shows the key itself, never invented wording.
import i18next from "i18next";
import HttpBackend from "i18next-http-backend";
import { initReactI18next } from "react-i18next";
import { readText, writeText } from "../storage";

export const SUPPORTED_LANGUAGES = ["pt-BR", "en"] as const;
export type Language = (typeof SUPPORTED_LANGUAGES)[number];
export const DEFAULT_LANGUAGE: Language = "pt-BR";
export const LANGUAGE_STORAGE_KEY = "interfaceLanguage";

export function supportedLanguage(value: string | null | undefined): Language | null {
  return SUPPORTED_LANGUAGES.find((lng) => lng === value) ?? null;
}

/** The stored choice, else the document's language, else Portuguese. */
export function detectLanguage(): Language {
  return (
    supportedLanguage(readText("local", LANGUAGE_STORAGE_KEY)) ??
    supportedLanguage(document.documentElement.lang) ??
    DEFAULT_LANGUAGE
  );
}

/** The `lang` sent to the service: "en" for any English, else "pt-BR". */
export function requestLanguage(current: string = i18next.language ?? DEFAULT_LANGUAGE): Language {
  return current?.startsWith("en") ? "en" : "pt-BR";
}

export function changeInterfaceLanguage(lng: Language): Promise<unknown> {
  writeText("local", LANGUAGE_STORAGE_KEY, lng);
  document.documentElement.lang = lng;
  return i18next.changeLanguage(lng);
}

export function initI18n(): Promise<unknown> {
  const lng = detectLanguage();
  writeText("local", LANGUAGE_STORAGE_KEY, lng);
  return i18next
    .use(HttpBackend)
    .use(initReactI18next)
    .init({
      lng,
      fallbackLng: DEFAULT_LANGUAGE,
      supportedLngs: [...SUPPORTED_LANGUAGES],
      load: "currentOnly",
      ns: ["translation"],
      defaultNS: "translation",
      backend: { loadPath: "/locales/{{lng}}/{{ns}}.json" },
      // One namespace, and some keys contain ":" (e.g. "error_creating_column:").
      nsSeparator: false,
      interpolation: { escapeValue: false },
      returnNull: false,
      react: { useSuspense: true },
    });
}

export { i18next };
