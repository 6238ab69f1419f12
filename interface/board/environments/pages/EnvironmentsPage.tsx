// The organisation's environments and folders as two tables, with open, edit and delete for
// those who may change them. A plain member sees the environments of their sidebar tree and the
// folders that hold some.
import "../components/environments.css";
import { useTranslation } from "react-i18next";
import { useNavigate } from "react-router";
import { useEnvironmentContext } from "../../../core/environment/EnvironmentProvider";
import { usePageTitle } from "../../../core/shell/usePageTitle";
import type { Environment, Folder } from "../../../core/work/types";
import { EnvironmentAvatar } from "../components/Avatars";
import { useStructureDialogs } from "../components/useStructureDialogs";
import { allEnvironments, flattenFolders } from "../hooks/folderTree";
import { useEnterpriseEnvironments, useFolderTree } from "../hooks/queries";
import { useWorkScope } from "../hooks/useWorkScope";

export default function EnvironmentsPage() {
  const { t } = useTranslation();
  const navigate = useNavigate();
  const { handleEnvironmentChange } = useEnvironmentContext();
  const { enterpriseUuid, canManageStructure } = useWorkScope();
  const { tree } = useFolderTree();
  const enterpriseEnvironments = useEnterpriseEnvironments();
  const dialogs = useStructureDialogs(tree);
  usePageTitle(t("environment_text"));

  const environments: Environment[] = canManageStructure
    ? (enterpriseEnvironments.data ?? [])
    : allEnvironments(tree);
  const folders: Folder[] = flattenFolders(tree)
    .map((row) => row.folder)
    .filter((folder) => canManageStructure || folder.environments.length > 0);

  const openEnvironment = (environment: Environment) => {
    void handleEnvironmentChange(environment);
    navigate(`/c/${enterpriseUuid}/e/${environment.uuid}/k`);
  };

  return (
    <main className="list-page" data-testid="environments-page">
      <header className="list-page-header">
        <h1>{t("environment_text")}</h1>
        {canManageStructure && (
          <button
            type="button"
            className="button primary"
            onClick={() => dialogs.createEnvironment(undefined, true)}
          >
            + {t("add_item")}
          </button>
        )}
      </header>
      <section className="list-table" aria-label={t("environment_text")}>
        <h2>{t("environment_text")}</h2>
        {environments.length === 0 && <p className="muted">{t("no_environment_found")}</p>}
        {environments.map((environment) => (
          <div key={environment.id} className="list-row" data-testid="environments-page-row">
            <a
              href={`/c/${enterpriseUuid}/e/${environment.uuid}/k`}
              className="list-row-name"
              onClick={(event) => {
                event.preventDefault();
                openEnvironment(environment);
              }}
            >
              <EnvironmentAvatar environment={environment} size={26} />
              {environment.name || t("environment_word")}
            </a>
            <button type="button" className="button" onClick={() => openEnvironment(environment)}>
              {t("open_text")}
            </button>
            {canManageStructure && (
              <>
                <button
                  type="button"
                  className="button"
                  onClick={() => dialogs.editEnvironment(environment)}
                >
                  {t("edit_item")}
                </button>
                <button
                  type="button"
                  className="button danger-outline"
                  onClick={() => dialogs.deleteEnvironment(environment, { fromList: true })}
                >
                  {t("exclude_item")}
                </button>
              </>
            )}
          </div>
        ))}
      </section>
      <section className="list-table" aria-label={t("folders_text")}>
        <h2>{t("folders_text")}</h2>
        {folders.length === 0 && <p className="muted">{t("no_folders_registered")}</p>}
        {folders.map((folder) => (
          <div key={folder.id} className="list-row">
            <span className="list-row-name">
              <span aria-hidden style={{ fontSize: "1.3rem" }}>
                {folder.emoji || "📁"}
              </span>
              {folder.name}
            </span>
            <button
              type="button"
              className="button"
              onClick={() => navigate(`/c/${enterpriseUuid}/f/${folder.id}`)}
            >
              {t("open_text")}
            </button>
            {canManageStructure && (
              <>
                <button type="button" className="button" onClick={() => dialogs.editFolder(folder)}>
                  {t("edit_item")}
                </button>
                <button
                  type="button"
                  className="button danger-outline"
                  onClick={() => dialogs.deleteFolder(folder, undefined, { fromList: true })}
                >
                  {t("exclude_item")}
                </button>
              </>
            )}
          </div>
        ))}
      </section>
    </main>
  );
}
