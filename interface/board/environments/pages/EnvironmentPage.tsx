// An environment's page: its header and, until the board arrives, a placeholder beside the
// environment's privacy and members.
import "../components/environments.css";
import { useTranslation } from "react-i18next";
import { useEnvironmentContext } from "../../../core/environment/EnvironmentProvider";
import { usePageTitle } from "../../../core/shell/usePageTitle";
import { EnvironmentHeader } from "../components/EnvironmentHeader";
import { EnvironmentSettingsPanel } from "../components/EnvironmentSettingsPanel";

export default function EnvironmentPage() {
  const { t } = useTranslation();
  const { environment, isRouteEnvironmentResolving } = useEnvironmentContext();
  usePageTitle(environment?.name || t("environment_word"));
  if (!environment || isRouteEnvironmentResolving) {
    return <main className="env-page" aria-busy="true" />;
  }
  return (
    <main className="env-page" data-testid="environment-page">
      <EnvironmentHeader environment={environment} />
      <div className="env-body">
        <section className="board-placeholder" data-testid="board-placeholder">
          <span style={{ fontSize: "2.2rem" }} aria-hidden>
            🗂️
          </span>
          <h2>{t("board_coming_title")}</h2>
          <p>{t("board_coming_description")}</p>
        </section>
        <EnvironmentSettingsPanel environment={environment} />
      </div>
    </main>
  );
}
