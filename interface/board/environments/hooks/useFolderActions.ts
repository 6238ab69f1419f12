// Creating, renaming, moving and deleting environment folders. A new root folder and a deleted
// folder show in the tree at once (rolled back on failure); after every change the tree loads
// again.
import { useQueryClient } from "@tanstack/react-query";
import { useTranslation } from "react-i18next";
import { describe, log } from "../../../core/logging";
import { notify } from "../../../core/shell/toast";
import type { Folder } from "../../../core/work/types";
import { createFolder, deleteFolder, moveFolder, updateFolder } from "../api/requests";
import { folderTreeKeys } from "../api/keys";
import { addFolderToTree, removeFolderFromTree } from "./folderTree";
import { patchTrees } from "./queries";
import { useWorkScope } from "./useWorkScope";

export function useFolderActions() {
  const { t } = useTranslation();
  const queryClient = useQueryClient();
  const { enterpriseId } = useWorkScope();

  const reload = () => void queryClient.invalidateQueries({ queryKey: folderTreeKeys.all });

  /** Runs a folder change with its optimistic edit, its toasts and the reload; true on success. */
  const run = async (
    action: () => Promise<unknown>,
    texts: { success: string; failure: string },
    optimistic?: Parameters<typeof patchTrees>[2],
  ): Promise<boolean> => {
    if (enterpriseId === null) return false;
    if (optimistic) await queryClient.cancelQueries({ queryKey: folderTreeKeys.all });
    const undo = optimistic ? patchTrees(queryClient, enterpriseId, optimistic) : () => {};
    try {
      await action();
      notify.success(texts.success);
      return true;
    } catch (failure) {
      undo();
      log("error", `[folders] ${texts.failure}: ${describe(failure)}`);
      notify.error(texts.failure);
      return false;
    } finally {
      reload();
    }
  };

  const createRoot = (name: string, emoji: string) => {
    const placeholder: Folder = {
      id: -Date.now(),
      name: name.trim(),
      emoji,
      environments: [],
      children: [],
    };
    return run(
      () =>
        createFolder({ name: name.trim(), emoji, parentId: null, enterpriseId: enterpriseId ?? 0 }),
      { success: t("folder_created_successfully"), failure: t("error_creating_folder") },
      (tree) => addFolderToTree(tree, placeholder, null),
    );
  };

  const createSub = (parent: Folder, name: string, emoji: string) =>
    run(
      () =>
        createFolder({
          name: name.trim(),
          emoji,
          parentId: parent.id,
          enterpriseId: enterpriseId ?? 0,
        }),
      { success: t("subfolder_created"), failure: t("error_creating_subfolder") },
    );

  const edit = (folder: Folder, name: string, emoji: string) =>
    run(() => updateFolder(folder.id, { name: name.trim(), emoji }), {
      success: t("folder_edited_successfully"),
      failure: t("error_editing_folder"),
    });

  const move = (folder: Folder, targetId: number | null) =>
    run(() => moveFolder(folder.id, targetId), {
      success: t("folder_moved"),
      failure: t("error_moving_folder"),
    });

  const remove = (folder: Folder) =>
    run(
      () => deleteFolder(folder.id),
      { success: t("folder_deleted_successfully"), failure: t("error_deleting_folder") },
      (tree) => removeFolderFromTree(tree, folder.id),
    );

  return { createRoot, createSub, edit, move, remove };
}
