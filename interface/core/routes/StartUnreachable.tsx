// What the start page shows when the service could not be asked where to go: the user stays
// signed in and may try again (or leave on purpose).
import { useTranslation } from "react-i18next";

export function StartUnreachable({
  onRetry,
  onSignOut,
}: {
  onRetry: () => void;
  onSignOut: () => void;
}) {
  const { t } = useTranslation();
  return (
    <div className="loading-screen" data-testid="start-unreachable">
      <div className="offline-card" role="alert" aria-labelledby="start-unreachable-title">
        <h2 id="start-unreachable-title">{t("start_unreachable_title")}</h2>
        <p>{t("start_unreachable_text")}</p>
        <div className="start-unreachable-actions">
          <button type="button" className="button primary" onClick={onRetry}>
            {t("try_again")}
          </button>
          <button type="button" className="link-button" onClick={onSignOut}>
            {t("logut_account")}
          </button>
        </div>
      </div>
    </div>
  );
}
