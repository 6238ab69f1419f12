// The "Idioma" entry of the sidebar's user menu: switches at once and stores the choice on the
// service for the user.
import { useTranslation } from "react-i18next";
import { LANGUAGE_NAMES, SUPPORTED_LANGUAGES } from "./languages";
import { useLanguage } from "./LanguageProvider";

export function SidebarLanguageMenu() {
  const { t } = useTranslation();
  const { current, switchUserLanguage } = useLanguage();
  // The table has no text of its own for this label; the generic "Idioma"/"Language" serves.
  const label = t("language_label", { defaultValue: t("language_text") });
  return (
    <div className="sidebar-language" role="group" aria-label={label}>
      <span className="sidebar-language-label">{label}</span>
      {SUPPORTED_LANGUAGES.map((lng) => (
        <button
          key={lng}
          type="button"
          className="button"
          aria-pressed={current === lng}
          title={LANGUAGE_NAMES[lng].name}
          onClick={() => void switchUserLanguage(lng)}
        >
          {LANGUAGE_NAMES[lng].short}
        </button>
      ))}
    </div>
  );
}
