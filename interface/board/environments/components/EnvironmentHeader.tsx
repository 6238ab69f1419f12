// An environment's header: its icon, editable name and the other environments of its folder on
// the left; its folder, first members, favourite star, share button and menu on the right.
import { useEffect, useState } from "react";
import { useTranslation } from "react-i18next";
import { useDialog } from "../../../core/shell/DialogProvider";
import { notify } from "../../../core/shell/toast";
import { canManageEnvironment } from "../../../core/work/rights";
import type { Environment } from "../../../core/work/types";
import { setFavourite, useFavourites } from "../hooks/favourites";
import { useFolderTree } from "../hooks/queries";
import { useEnvironmentActions } from "../hooks/useEnvironmentActions";
import { useWorkScope } from "../hooks/useWorkScope";
import { EnvironmentAvatar } from "./Avatars";
import { FolderChip, MemberStack, SiblingEnvironments } from "./HeaderExtras";
import { IconChooser } from "./IconChooser";
import { Menu } from "../../../core/shell/Menu";
import { useStructureDialogs } from "./useStructureDialogs";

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

export function EnvironmentHeader({ environment }: { environment: Environment }) {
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
      <SiblingEnvironments environment={environment} tree={tree} />
      <div className="env-header-actions">
        <FolderChip environment={environment} tree={tree} />
        <MemberStack environmentId={environment.id} />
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
