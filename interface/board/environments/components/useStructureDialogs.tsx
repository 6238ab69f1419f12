// Opens the dialogs that change folders and environments, wired to their actions. Shared by the
// sidebar, the folder page and the environment page so each action behaves the same everywhere.
import { useTranslation } from "react-i18next";
import { useDialog } from "../../../core/shell/DialogProvider";
import type { Environment, Folder, FolderTree } from "../../../core/work/types";
import { flattenFolders, moveTargets } from "../hooks/folderTree";
import { useEnvironmentActions } from "../hooks/useEnvironmentActions";
import { useFolderActions } from "../hooks/useFolderActions";
import { ConfirmDialog } from "./ConfirmDialog";
import { CreateEnvironmentDialog, EditEnvironmentDialog } from "./EnvironmentDialogs";
import { FolderForm, MoveFolderDialog } from "./FolderDialogs";

export function useStructureDialogs(tree: FolderTree) {
  const { t } = useTranslation();
  const { openDialog } = useDialog();
  const environments = useEnvironmentActions();
  const folders = useFolderActions();
  const rows = flattenFolders(tree);

  const createEnvironment = (replacing?: Environment, simple = false) =>
    openDialog({
      id: "create-environment",
      content: (
        <CreateEnvironmentDialog
          folders={rows}
          replacing={replacing}
          simple={simple}
          onCreate={(form) => environments.create.mutateAsync(form).catch(() => undefined)}
          onCreateFolder={folders.createRoot}
        />
      ),
    });

  const editEnvironment = (environment: Environment) =>
    openDialog({
      id: "edit-environment",
      content: (
        <EditEnvironmentDialog
          environment={environment}
          folders={rows}
          onSave={(edit) => environments.edit.mutateAsync(edit).catch(() => undefined)}
        />
      ),
    });

  /** The environments page asks its own question and stays where it is. */
  const deleteEnvironment = (environment: Environment, options: { fromList?: boolean } = {}) =>
    openDialog({
      id: "delete-environment",
      content: (
        <ConfirmDialog
          title={t(
            options.fromList
              ? "do_you_really_want_to_delete_the_environment"
              : "do_you_want_to_delete_the_environment",
          )}
          description={environment.name}
          confirmLabel={t("exclude_item")}
          onConfirm={async () => {
            const outcome = await environments.remove(environment, { stay: options.fromList });
            if (outcome === "last-environment") createEnvironment(environment);
          }}
        />
      ),
    });

  const editFolder = (folder: Folder) =>
    openDialog({
      id: "edit-folder",
      content: (
        <FolderForm
          title={t("edit_folder")}
          initialName={folder.name}
          initialEmoji={folder.emoji ?? ""}
          submitLabel={t("save_text")}
          iconsLabel={t("folder_icons")}
          onSubmit={(name, emoji) => folders.edit(folder, name, emoji)}
        />
      ),
    });

  const createSubfolder = (parent: Folder) =>
    openDialog({
      id: "create-subfolder",
      content: (
        <FolderForm
          title={t("new_subfolder_in", { name: parent.name })}
          submitLabel={t("create_text")}
          iconsLabel={t("folder_icons")}
          onSubmit={(name, emoji) => folders.createSub(parent, name, emoji)}
        />
      ),
    });

  const moveFolder = (folder: Folder) =>
    openDialog({
      id: "move-folder",
      content: (
        <MoveFolderDialog
          folder={folder}
          targets={moveTargets(tree, folder.id)}
          onMove={(target) => folders.move(folder, target)}
        />
      ),
    });

  const deleteFolder = (
    folder: Folder,
    afterDelete?: () => void,
    options: { fromList?: boolean } = {},
  ) =>
    openDialog({
      id: "delete-folder",
      content: (
        <ConfirmDialog
          title={t(
            options.fromList
              ? "do_you_really_want_to_delete_the_folder"
              : "do_you_want_to_delete_the_folder",
          )}
          description={folder.name}
          confirmLabel={t("exclude_item")}
          onConfirm={async () => {
            if (await folders.remove(folder)) afterDelete?.();
          }}
        />
      ),
    });

  return {
    createEnvironment,
    editEnvironment,
    deleteEnvironment,
    editFolder,
    createSubfolder,
    moveFolder,
    deleteFolder,
    changeLook: environments.changeLook,
  };
}
