// Shown when the user lost access to the current organisation; its only way out is the route
// chosen for them, loaded afresh.
import { useTranslation } from "react-i18next";

export function AccessRemovedDialog({ target }: { target: string }) {
  const { t } = useTranslation();
  return (
    <div className="notice-dialog" data-testid="access-removed">
      <h2>{t("access_removed_title")}</h2>
      <p>{t("access_removed_description")}</p>
      <button type="button" className="button wide" onClick={() => window.location.replace(target)}>
        {t("understood_text")}
      </button>
    </div>
  );
}
