// Language menu of the sign-in, sign-up and password pages: switches the interface and
// remembers the choice on this machine; nothing is sent to the service.
import { useTranslation } from "react-i18next";
import { changeInterfaceLanguage } from "./i18n";
import {
  LANGUAGE_NAMES,
  languageForRequests,
  SUPPORTED_LANGUAGES,
  supportedLanguage,
} from "./languages";

export function LanguageMenu() {
  const { i18n } = useTranslation();
  const current = languageForRequests(i18n.language);
  return (
    <label className="language-menu">
      <span className="visually-hidden">{LANGUAGE_NAMES[current].name}</span>
      <select
        value={current}
        data-testid="language-menu"
        onChange={(event) => {
          const lng = supportedLanguage(event.target.value);
          if (lng) void changeInterfaceLanguage(lng);
        }}
      >
        {SUPPORTED_LANGUAGES.map((lng) => (
          <option key={lng} value={lng}>
            {LANGUAGE_NAMES[lng].short} · {LANGUAGE_NAMES[lng].name}
          </option>
        ))}
      </select>
    </label>
  );
}
