// Creating, editing and deleting environments. Each change shows in the cached sidebar tree at
// once, is rolled back from the saved copies when the service refuses it, and the affected
// entries load again afterwards.
import { useMutation, useQueryClient } from "@tanstack/react-query";
import { useTranslation } from "react-i18next";
import { useNavigate } from "react-router";
import { isServiceError } from "../../../core/api/errors";
import { useEnvironmentContext } from "../../../core/environment/EnvironmentProvider";
import { describe, log } from "../../../core/logging";
import { notify } from "../../../core/shell/toast";
import type { Environment } from "../../../core/work/types";
import {
  createColumns,
  createEnvironment,
  deleteEnvironment,
  enableBoardView,
  updateEnvironment,
  updateEnvironmentLook,
} from "../api/requests";
import { environmentKeys, environmentListKeys, folderTreeKeys } from "../api/keys";
import type { NewColumn } from "../api/types";
import {
  addEnvironmentToTree,
  moveEnvironmentInTree,
  patchEnvironmentInTree,
  removeEnvironmentFromTree,
} from "./folderTree";
import { invalidateStructure, patchTrees } from "./queries";
import { useWorkScope } from "./useWorkScope";

export interface EnvironmentForm {
  name: string;
  photo: string;
  color: string;
  folderId: number | null;
  columns: NewColumn[];
  /** The organisation's last environment, which this one replaces. */
  replacing?: Environment;
  /** The success toast's key, when not the sidebar's. */
  successKey?: string;
}

export interface EnvironmentEdit {
  environment: Environment;
  name: string;
  photo: string | null;
  color: string | null;
  folderId: number | null;
}

export type DeleteOutcome = "deleted" | "last-environment" | "failed";

export function useEnvironmentActions() {
  const { t } = useTranslation();
  const navigate = useNavigate();
  const queryClient = useQueryClient();
  const { enterpriseId, enterpriseUuid, userId } = useWorkScope();
  const { environment: current, setEnvironment, refreshEnvironment } = useEnvironmentContext();

  const create = useMutation({
    mutationFn: async (form: EnvironmentForm) => {
      if (enterpriseId === null || userId === null) throw { status: 0, message: "sem escopo" };
      const created = await createEnvironment({
        name: form.name.trim(),
        userId,
        enterpriseId,
        photo: form.photo,
        color: form.color,
        folderId: form.replacing ? null : form.folderId,
        oldEnvironmentId: form.replacing?.id,
      });
      const columns = form.columns.filter((column) => column.name.trim() !== "");
      await createColumns(enterpriseId, created.id, columns);
      await enableBoardView(created.id, userId);
      return created;
    },
    onMutate: async (form) => {
      if (enterpriseId === null) return undefined;
      await queryClient.cancelQueries({ queryKey: folderTreeKeys.all });
      // A placeholder stands in the tree until it is fetched again.
      const placeholder: Environment = {
        id: Math.random(),
        uuid: "temp-uuid",
        name: form.name.trim(),
        photo: form.photo,
        color: form.color,
        folder_id: form.folderId,
      };
      return patchTrees(queryClient, enterpriseId, (tree) => {
        const without = form.replacing ? removeEnvironmentFromTree(tree, form.replacing.id) : tree;
        return addEnvironmentToTree(without, placeholder, form.replacing ? null : form.folderId);
      });
    },
    onError: (failure, _form, undo) => {
      undo?.();
      log("error", `[environments] create failed: ${describe(failure)}`);
    },
    onSuccess: (created, form) => {
      notify.success(t(form.successKey ?? "new_database_created_successfully"));
      if (form.replacing && current?.id === form.replacing.id) setEnvironment(null);
      if (form.replacing) navigate(`/c/${enterpriseUuid}/e/${created.uuid}/k`);
    },
    onSettled: () => invalidateStructure(queryClient, enterpriseId),
  });

  const edit = useMutation({
    mutationFn: (change: EnvironmentEdit) =>
      updateEnvironment(change.environment.id, {
        enterpriseId: enterpriseId ?? 0,
        name: change.name.trim(),
        photo: change.photo,
        color: change.color,
        folderId: change.folderId,
      }),
    onMutate: async (change) => {
      const id = change.environment.id;
      await Promise.all([
        queryClient.cancelQueries({ queryKey: folderTreeKeys.all }),
        queryClient.cancelQueries({ queryKey: environmentKeys.storage(id) }),
        queryClient.cancelQueries({ queryKey: environmentKeys.pipelineCards(id) }),
      ]);
      const patch: Partial<Environment> = {
        name: change.name.trim(),
        photo: change.photo,
        color: change.color,
        folder_id: change.folderId,
      };
      const folderChanged = change.environment.folder_id !== change.folderId;
      const undoTree =
        enterpriseId === null
          ? () => {}
          : patchTrees(queryClient, enterpriseId, (tree) =>
              folderChanged
                ? moveEnvironmentInTree(tree, { ...change.environment, ...patch }, change.folderId)
                : patchEnvironmentInTree(tree, id, patch),
            );
      const listKey = environmentListKeys.ofEnterprise(enterpriseId ?? "");
      const savedList = queryClient.getQueryData<Environment[]>(listKey);
      if (savedList) {
        queryClient.setQueryData(
          listKey,
          savedList.map((env) => (env.id === id ? { ...env, ...patch } : env)),
        );
      }
      const storageKey = environmentKeys.storage(id);
      const savedStorage = queryClient.getQueryData<Environment>(storageKey);
      if (savedStorage) queryClient.setQueryData(storageKey, { ...savedStorage, ...patch });
      const savedCurrent = current?.id === id ? current : null;
      if (savedCurrent) {
        const next: Environment = { ...savedCurrent, ...patch };
        if (folderChanged) delete next.breadcrumb;
        setEnvironment(next);
      }
      return () => {
        undoTree();
        if (savedList) queryClient.setQueryData(listKey, savedList);
        if (savedStorage) queryClient.setQueryData(storageKey, savedStorage);
        if (savedCurrent) setEnvironment(savedCurrent);
      };
    },
    onError: (failure, _change, undo) => {
      undo?.();
      notify.error(isServiceError(failure) ? failure.message : t("an_unexpected_error_occurred"));
    },
    onSuccess: (_reply, change) => {
      if (current?.id === change.environment.id) void refreshEnvironment();
    },
    onSettled: (_reply, _failure, change) => {
      invalidateStructure(queryClient, enterpriseId);
      void queryClient.invalidateQueries({
        queryKey: environmentKeys.storage(change.environment.id),
      });
      void queryClient.invalidateQueries({
        queryKey: environmentKeys.pipelineCards(change.environment.id),
      });
    },
  });

  /** The avatar only: a colour or an emoji, the other cleared. Failures stay silent. */
  const changeLook = async (environment: Environment, look: { color?: string; emoji?: string }) => {
    const color = look.color ?? null;
    const photo = look.color ? null : (look.emoji ?? null);
    try {
      await updateEnvironmentLook(environment.id, { color, photo });
      if (current?.id === environment.id) setEnvironment({ ...current, color, photo });
      notify.success(
        t(
          look.color
            ? "environment_color_updated_successfully"
            : "environment_icon_updated_successfully",
        ),
      );
      void queryClient.invalidateQueries({ queryKey: folderTreeKeys.all });
      void queryClient.invalidateQueries({ queryKey: environmentKeys.storage(environment.id) });
    } catch (failure) {
      log("error", `[environments] look change failed: ${describe(failure)}`);
    }
  };

  /**
   * Deletes an environment (gone from the tree at once). The service refuses to delete the
   * organisation's last environment with 403: the caller then offers to replace it.
   */
  const remove = async (
    environment: Environment,
    options: { stay?: boolean } = {},
  ): Promise<DeleteOutcome> => {
    const undo =
      enterpriseId === null
        ? () => {}
        : patchTrees(queryClient, enterpriseId, (tree) =>
            removeEnvironmentFromTree(tree, environment.id),
          );
    try {
      await deleteEnvironment(environment.id);
    } catch (failure) {
      undo();
      if (isServiceError(failure) && failure.status === 403) return "last-environment";
      notify.error(t("an_unexpected_error_occurred"));
      return "failed";
    }
    notify.success(t("environment_deleted_successfully"));
    if (current?.id === environment.id) setEnvironment(null);
    invalidateStructure(queryClient, enterpriseId);
    if (!options.stay) navigate(`/c/${enterpriseUuid}`);
    return "deleted";
  };

  return { create, edit, changeLook, remove };
}
