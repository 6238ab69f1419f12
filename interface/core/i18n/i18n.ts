// Translation set-up: one namespace, Portuguese by default and as fallback, the tables fetched
// from the public folder. Lookup runs current language → Portuguese → the caller's default →
// the key itself.
import i18next, { type InitOptions } from "i18next";
import HttpBackend from "i18next-http-backend";
import { initReactI18next } from "react-i18next";
import { writeText } from "../storage";
import { detectLanguage, readDetectionSources } from "./detection";
import {
  DEFAULT_LANGUAGE,
  LANGUAGE_STORAGE_KEY,
  languageForRequests,
  SUPPORTED_LANGUAGES,
  supportedLanguage,
  type Language,
} from "./languages";
import { installPluralRule } from "./plurals";

export {
  DEFAULT_LANGUAGE,
  LANGUAGE_STORAGE_KEY,
  SUPPORTED_LANGUAGES,
  supportedLanguage,
  type Language,
};

export const TABLE_PATH = "/locales/{{lng}}/{{ns}}.json";

/** Options shared by the application's instance and the tests' instances. */
export function translationOptions(lng: Language): InitOptions {
  return {
    lng,
    fallbackLng: DEFAULT_LANGUAGE,
    supportedLngs: [...SUPPORTED_LANGUAGES],
    nonExplicitSupportedLngs: false,
    load: "currentOnly",
    ns: ["translation"],
    defaultNS: "translation",
    // Some flat keys contain ":" (e.g. "error_creating_column:"); there is one namespace.
    nsSeparator: false,
    pluralSeparator: "_",
    interpolation: { escapeValue: false },
    returnNull: false,
    returnEmptyString: false,
  };
}

/** The `lang` sent to the service with sign-in, sign-up and password reset. */
export function requestLanguage(current: string | undefined = i18next.language): Language {
  return languageForRequests(current ?? DEFAULT_LANGUAGE);
}

/** Switches the interface at once and remembers the choice on this machine. */
export function changeInterfaceLanguage(lng: Language): Promise<unknown> {
  writeText("local", LANGUAGE_STORAGE_KEY, lng);
  document.documentElement.lang = lng;
  return i18next.changeLanguage(lng);
}

export function initI18n(): Promise<unknown> {
  const lng = detectLanguage(readDetectionSources());
  writeText("local", LANGUAGE_STORAGE_KEY, lng);
  document.documentElement.lang = lng;
  const ready = i18next
    .use(HttpBackend)
    .use(initReactI18next)
    .init({
      ...translationOptions(lng),
      // The Portuguese table is loaded beside the current one, since it backs every lookup.
      preload: [DEFAULT_LANGUAGE],
      backend: { loadPath: TABLE_PATH },
      // Pages wait behind the loading screen until the current table has arrived.
      react: { useSuspense: true },
    });
  installPluralRule(i18next);
  return ready;
}

export { i18next };
