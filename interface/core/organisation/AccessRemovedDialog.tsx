// Shown when the user lost access to the current organisation. It cannot be dismissed or
// replaced; its only way out is the route chosen for them, loaded afresh.
import { useTranslation } from "react-i18next";

export const ACCESS_REMOVED_DIALOG = "access-removed";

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
