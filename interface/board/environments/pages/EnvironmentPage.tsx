// An environment's page: its header (icon, name, folder, favourite, share, menu) and, until the
// board arrives, a placeholder beside the environment's privacy and members.
import "../components/environments.css";
import { useEffect, useState } from "react";
import { useTranslation } from "react-i18next";
import { useEnvironmentContext } from "../../../core/environment/EnvironmentProvider";
import { useDialog } from "../../../core/shell/DialogProvider";
import { notify } from "../../../core/shell/toast";
import { usePageTitle } from "../../../core/shell/usePageTitle";
import { canManageEnvironment } from "../../../core/work/rights";
import type { Environment } from "../../../core/work/types";
import { EnvironmentAvatar } from "../components/Avatars";
import { IconChooser } from "../components/IconChooser";
import { Menu } from "../components/Menu";
import { EnvironmentSettingsPanel } from "../components/EnvironmentSettingsPanel";
import { useStructureDialogs } from "../components/useStructureDialogs";
import { setFavourite, useFavourites } from "../hooks/favourites";
import { useFolderTree } from "../hooks/queries";
import { useEnvironmentActions } from "../hooks/useEnvironmentActions";
import { useWorkScope } from "../hooks/useWorkScope";

const COPIED_MS = 2000;

// Opened through the window's dialog holder, outside this page's providers: it gets its action.
function IconDialog({
  environment,
  changeLook,
}: {
  environment: Environment;
  changeLook: ReturnType<typeof useEnvironmentActions>["changeLook"];
}) {
  const { t } = useTranslation();
  const { closeDialog } = useDialog();
  const [choice, setChoice] = useState({
    emoji: typeof environment.photo === "string" ? environment.photo : "",
    color: typeof environment.color === "string" ? environment.color : "",
  });
  return (
    <div className="env-dialog">
      <h2>{t("environment_icons")}</h2>
      <IconChooser
        name={environment.name}
        value={choice}
        onChange={(next) => {
          setChoice(next);
          closeDialog();
          void changeLook(environment, next.color ? { color: next.color } : { emoji: next.emoji });
        }}
      />
      <div className="dialog-actions">
        <button type="button" className="button" onClick={() => closeDialog()}>
          {t("close_text")}
        </button>
      </div>
    </div>
  );
}

function EnvironmentHeader({ environment }: { environment: Environment }) {
  const { t } = useTranslation();
  const { openDialog } = useDialog();
  const { tree } = useFolderTree();
  const { enterpriseId, enterpriseUuid, sessionRole } = useWorkScope();
  const dialogs = useStructureDialogs(tree);
  const { edit, changeLook } = useEnvironmentActions();
  const isFavourite = useFavourites(enterpriseId);
  const canManage = canManageEnvironment(environment, sessionRole);
  const [name, setName] = useState(environment.name);
  const [copied, setCopied] = useState(false);
  const [pop, setPop] = useState(false);
  useEffect(() => setName(environment.name), [environment.name]);

  const favourite = enterpriseId !== null && isFavourite(environment.id);
  const link = `${window.location.origin}/c/${enterpriseUuid}/e/${environment.uuid}/k`;
  const copyLink = async () => {
    try {
      await navigator.clipboard.writeText(link);
    } catch {
      // Without clipboard access the toast still tells where the link is.
    }
    notify.success(t("link_copied_successfully"));
    setCopied(true);
    setTimeout(() => setCopied(false), COPIED_MS);
  };
  const saveName = () => {
    const trimmed = name.trim();
    if (!canManage || trimmed === "" || trimmed === environment.name) {
      setName(environment.name);
      return;
    }
    void edit
      .mutateAsync({
        environment,
        name: trimmed,
        photo: environment.photo ?? null,
        color: environment.color ?? null,
        folderId: environment.folder_id ?? null,
      })
      .catch(() => undefined);
  };

  const crumbs = (environment.breadcrumb ?? []).map((entry) => entry.name).join(" / ");
  return (
    <header className="env-header">
      <button
        type="button"
        className="icon-button"
        aria-label={t("environment_icons")}
        disabled={!canManage}
        onClick={() =>
          openDialog({
            id: "environment-icon",
            content: <IconDialog environment={environment} changeLook={changeLook} />,
          })
        }
      >
        <EnvironmentAvatar environment={environment} size={34} />
      </button>
      <div className="env-header-title">
        {crumbs && <span className="crumbs">{crumbs}</span>}
        <input
          aria-label={t("environment_name")}
          value={name}
          disabled={!canManage}
          onChange={(event) => setName(event.target.value)}
          onBlur={saveName}
          onKeyDown={(event) => {
            if (event.key === "Enter") event.currentTarget.blur();
          }}
        />
      </div>
      <div className="env-header-actions">
        <button
          type="button"
          className={`star-button${pop ? " pop" : ""}`}
          aria-pressed={favourite}
          aria-label={t("favorites_text")}
          title={t("favorites_text")}
          onClick={() => {
            if (enterpriseId === null) return;
            setFavourite(enterpriseId, environment.id, !favourite);
            setPop(true);
            setTimeout(() => setPop(false), 400);
          }}
        >
          {favourite ? "★" : "☆"}
        </button>
        <button type="button" className="button" onClick={() => void copyLink()}>
          {copied ? t("copied_text") : t("share_text")}
        </button>
        <Menu
          label={t("more_options")}
          actions={[
            ...(canManage
              ? [
                  { label: t("edit_item"), onSelect: () => dialogs.editEnvironment(environment) },
                  {
                    label: t("exclude_item"),
                    danger: true,
                    onSelect: () => dialogs.deleteEnvironment(environment),
                  },
                ]
              : []),
            { label: t("copy_link"), onSelect: () => void copyLink() },
          ]}
        />
      </div>
    </header>
  );
}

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
