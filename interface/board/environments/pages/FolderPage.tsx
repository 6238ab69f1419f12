// A folder's page: its environments, searchable, with the folder's icon and name editable by
// those who may change folders.
import "../components/environments.css";
import { useQuery } from "@tanstack/react-query";
import { useEffect, useRef, useState } from "react";
import { useTranslation } from "react-i18next";
import { useNavigate, useParams } from "react-router";
import { useDialog } from "../../../core/shell/DialogProvider";
import { notify } from "../../../core/shell/toast";
import { usePageTitle } from "../../../core/shell/usePageTitle";
import { writeJson } from "../../../core/storage";
import type { Folder } from "../../../core/work/types";
import { containsFolded, readId } from "../../../core/work/values";
import { fetchFolder, fetchFolderTree } from "../api/requests";
import { folderKeys } from "../api/keys";
import { EnvironmentAvatar } from "../components/Avatars";
import { EmojiGrid } from "../components/FolderDialogs";
import { Menu } from "../../../core/shell/Menu";
import { useStructureDialogs } from "../components/useStructureDialogs";
import { findFolder } from "../hooks/folderTree";
import { useFolderTree } from "../hooks/queries";
import { useFolderActions } from "../hooks/useFolderActions";
import { useOpenEnvironment } from "../hooks/useOpenEnvironment";
import { useWorkScope } from "../hooks/useWorkScope";

/** The folder by id, else found in the whole tree; null when neither knows it. */
async function loadFolder(folderId: number, enterpriseId: number, userId: number) {
  try {
    const folder = await fetchFolder(folderId, enterpriseId, userId);
    if (folder) return folder;
  } catch {
    // Looked up in the tree below.
  }
  return findFolder(await fetchFolderTree(enterpriseId, userId), folderId);
}

/** The last opened folder, as the folder holder keeps it. */
function rememberFolder(folder: Folder) {
  writeJson("local", "selectedFolder", {
    id: folder.id,
    folder: {
      id: folder.id,
      name: folder.name,
      emoji: folder.emoji,
      environments: folder.environments,
    },
    environment: folder.environments[0] ?? {},
    breadcrumb: [],
  });
}

function IconPicker({ folder, onPick }: { folder: Folder; onPick: (emoji: string) => void }) {
  const { t } = useTranslation();
  const { closeDialog } = useDialog();
  return (
    <div className="env-dialog">
      <h2>{t("folder_icons")}</h2>
      <EmojiGrid
        value={folder.emoji ?? ""}
        onChange={(emoji) => {
          closeDialog();
          onPick(emoji);
        }}
      />
    </div>
  );
}

export default function FolderPage() {
  const { t } = useTranslation();
  const navigate = useNavigate();
  const { openDialog } = useDialog();
  const { folder_id: folderParam } = useParams();
  const folderId = readId(folderParam);
  const { enterpriseId, enterpriseUuid, userId, canManageStructure } = useWorkScope();
  const { tree } = useFolderTree();
  const dialogs = useStructureDialogs(tree);
  const actions = useFolderActions();
  const { open } = useOpenEnvironment();
  const [search, setSearch] = useState("");
  const [name, setName] = useState("");
  const query = useQuery({
    queryKey: folderKeys.byId(enterpriseId ?? "", userId ?? "", folderId ?? ""),
    queryFn: () => loadFolder(folderId as number, enterpriseId as number, userId as number),
    enabled: folderId !== null && enterpriseId !== null && userId !== null,
    retry: false,
    refetchOnWindowFocus: false,
  });
  const folder = query.data ?? null;
  const left = useRef(false);
  usePageTitle(folder?.name || t("folders_text"));

  useEffect(() => {
    if (folder) {
      setName(folder.name);
      rememberFolder(folder);
    }
  }, [folder]);

  useEffect(() => {
    const missing = folderId === null || (query.isFetched && !query.isFetching && !folder);
    if (!missing || left.current || !enterpriseUuid) return;
    left.current = true;
    notify.error(t("folder_not_found"));
    navigate(`/c/${enterpriseUuid}`, { replace: true });
  }, [folderId, query.isFetched, query.isFetching, folder, enterpriseUuid, navigate, t]);

  if (!folder) return <main className="folder-page" aria-busy="true" />;

  const refetch = () => void query.refetch();
  const saveName = async () => {
    if (!canManageStructure || name.trim() === "" || name.trim() === folder.name) {
      setName(folder.name);
      return;
    }
    if (await actions.edit(folder, name, folder.emoji ?? "")) refetch();
  };
  const copyLink = async () => {
    try {
      await navigator.clipboard.writeText(
        `${window.location.origin}/c/${enterpriseUuid}/f/${folder.id}`,
      );
    } catch {
      // The toast still confirms the action.
    }
    notify.success(t("link_copied_successfully"));
  };
  const shown = folder.environments.filter((environment) =>
    containsFolded(environment.name, search),
  );

  return (
    <main className="folder-page" data-testid="folder-page">
      <header className="folder-page-header">
        <button
          type="button"
          className="folder-emoji"
          aria-label={t("folder_icons")}
          disabled={!canManageStructure}
          onClick={() =>
            openDialog({
              id: "folder-icon",
              content: (
                <IconPicker
                  folder={folder}
                  onPick={async (emoji) => {
                    if (await actions.edit(folder, folder.name, emoji)) refetch();
                  }}
                />
              ),
            })
          }
        >
          {folder.emoji || "📁"}
        </button>
        <input
          aria-label={t("folder_name")}
          value={name}
          readOnly={!canManageStructure}
          onChange={(event) => setName(event.target.value)}
          onBlur={() => void saveName()}
          onKeyDown={(event) => {
            if (event.key === "Enter") event.currentTarget.blur();
          }}
        />
        <Menu
          label={t("more_options")}
          actions={[
            ...(canManageStructure
              ? [{ label: t("edit_item"), onSelect: () => dialogs.editFolder(folder) }]
              : []),
            { label: t("copy_link"), onSelect: () => void copyLink() },
            ...(canManageStructure
              ? [
                  {
                    label: t("exclude_item"),
                    danger: true,
                    onSelect: () =>
                      dialogs.deleteFolder(folder, () => navigate(`/c/${enterpriseUuid}`)),
                  },
                ]
              : []),
          ]}
        />
      </header>
      <input
        type="search"
        className="folder-page-search"
        placeholder={t("search_text")}
        aria-label={t("search_text")}
        value={search}
        onChange={(event) => setSearch(event.target.value)}
      />
      {shown.length === 0 ? (
        <p className="muted">{t("no_environment_found")}</p>
      ) : (
        <div className="folder-cards">
          {shown.map((environment) => (
            <button
              key={environment.id}
              type="button"
              className="folder-card"
              data-testid="folder-environment"
              onClick={() => open(environment, folder)}
            >
              <EnvironmentAvatar environment={environment} size={30} />
              <span>{environment.name || t("environment_word")}</span>
            </button>
          ))}
        </div>
      )}
    </main>
  );
}
