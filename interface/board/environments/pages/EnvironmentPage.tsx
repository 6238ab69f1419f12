// An environment's page: its header over the view the route names (the board), with the
// environment's privacy and members in a panel the view opens beside it.
import "../components/environments.css";
import { Suspense, useMemo, useState } from "react";
import { useTranslation } from "react-i18next";
import { Outlet } from "react-router";
import { useEnvironmentContext } from "../../../core/environment/EnvironmentProvider";
import type { EnvironmentOutletContext } from "../../../core/environment/environmentOutlet";
import { usePageTitle } from "../../../core/shell/usePageTitle";
import { EnvironmentHeader } from "../components/EnvironmentHeader";
import { EnvironmentSettingsPanel } from "../components/EnvironmentSettingsPanel";

export default function EnvironmentPage() {
  const { t } = useTranslation();
  const { environment, isRouteEnvironmentResolving } = useEnvironmentContext();
  const [settingsOpen, setSettingsOpen] = useState(false);
  const outlet = useMemo<EnvironmentOutletContext>(
    () => ({ settingsOpen, toggleSettings: () => setSettingsOpen((open) => !open) }),
    [settingsOpen],
  );
  usePageTitle(environment?.name || t("environment_word"));
  if (!environment || isRouteEnvironmentResolving) {
    return <main className="env-page" aria-busy="true" />;
  }
  return (
    <main className="env-page with-view" data-testid="environment-page">
      <EnvironmentHeader environment={environment} />
      <div className="env-body">
        <Suspense fallback={null}>
          <Outlet context={outlet} />
        </Suspense>
        {settingsOpen && (
          <div className="settings-drawer">
            <EnvironmentSettingsPanel environment={environment} />
          </div>
        )}
      </div>
    </main>
  );
}
