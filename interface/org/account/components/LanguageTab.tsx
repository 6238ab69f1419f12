// The account page's language tab: the choice is stored with the service first, and only then
// does the interface switch (with its confirmation); a refusal changes nothing.
import { useState, type FormEvent } from "react";
import { useTranslation } from "react-i18next";
import { toServiceError } from "../../../core/api/errors";
import { useLanguage } from "../../../core/i18n/LanguageProvider";
import { LANGUAGE_NAMES, SUPPORTED_LANGUAGES, type Language } from "../../../core/i18n/languages";
import { notify } from "../../../core/shell/toast";

export function LanguageTab() {
  const { t } = useTranslation();
  const { current, saveLanguagePreference } = useLanguage();
  const [chosen, setChosen] = useState<Language>(current);
  const [saving, setSaving] = useState(false);

  const save = async (event: FormEvent) => {
    event.preventDefault();
    if (saving) return;
    setSaving(true);
    try {
      await saveLanguagePreference(chosen);
    } catch (failure) {
      notify.error(toServiceError(failure).message);
    } finally {
      setSaving(false);
    }
  };

  return (
    <form className="account-language" onSubmit={save}>
      <fieldset>
        <legend>{t("choose_default_language")}</legend>
        {SUPPORTED_LANGUAGES.map((lng) => (
          <label key={lng} className="account-language-choice">
            <input
              type="radio"
              name="language"
              value={lng}
              checked={chosen === lng}
              onChange={() => setChosen(lng)}
            />
            {LANGUAGE_NAMES[lng].name}
          </label>
        ))}
      </fieldset>
      <button type="submit" className="button primary" disabled={saving || chosen === current}>
        {t("save_text")}
      </button>
    </form>
  );
}
