// Column operations: create (a temporary column at once), rename (sent 200 ms after the last
// keystroke), colour or icon, hide and show, delete (after confirmation) and move among all
// columns. Optimistic changes are undone from saved copies on failure.
import { useQueryClient } from "@tanstack/react-query";
import { useCallback, useRef } from "react";
import { useTranslation } from "react-i18next";
import { isServiceError } from "../../../core/api/errors";
import { boardKeys, columnPageKeys } from "../../../core/query/keys";
import { notify } from "../../../core/shell/toast";
import { isBoardSnapshotData, type BoardSnapshotData } from "../../../core/work/boardCache";
import { restoreBoardEntries, saveBoardEntries } from "../../../core/work/boardCacheStore";
import { columnKey } from "../../../core/work/board";
import { temporaryPipelineIds } from "../../../core/work/temporaryIds";
import type { Environment, Pipeline } from "../../../core/work/types";
import { boardListKeys } from "../api/keys";
import {
  createColumn,
  deleteColumn,
  moveColumn,
  setColumnHidden,
  updateColumn,
} from "../api/requests";
import { appendColumn, changeColumn, removeColumn, reorderColumn } from "./columnPatches";

export const RENAME_DELAY_MS = 200;

type SnapshotPatch = (data: BoardSnapshotData | undefined) => BoardSnapshotData | undefined;

export function useColumnActions(environment: Environment, enterpriseId: number | null) {
  const { t } = useTranslation();
  const queryClient = useQueryClient();
  const environmentId = environment.id;
  const renameTimers = useRef(new Map<number, ReturnType<typeof setTimeout>>());

  const patchSnapshots = useCallback(
    (patch: SnapshotPatch) =>
      queryClient.setQueriesData<BoardSnapshotData>(
        {
          queryKey: boardKeys.environment(environmentId),
          predicate: (query) => isBoardSnapshotData(query.state.data),
        },
        patch,
      ),
    [environmentId, queryClient],
  );

  const refetchBoard = useCallback(() => {
    void queryClient.invalidateQueries({ queryKey: boardKeys.environment(environmentId) });
    void queryClient.invalidateQueries({ queryKey: boardListKeys.allPipelines(environmentId) });
  }, [environmentId, queryClient]);

  const scope = useCallback(
    () => ({ enterprise_id: enterpriseId ?? 0, environment_id: environmentId }),
    [enterpriseId, environmentId],
  );

  const create = useCallback(
    async (name: string, look: { color: string | null; photo: string | null }) => {
      if (name.trim() === "") {
        notify.error("Digite o nome da coluna!");
        return false;
      }
      if (!look.color && !look.photo) {
        notify.error("Selecione uma cor ou um emoji!");
        return false;
      }
      const saved = saveBoardEntries(queryClient, environmentId);
      const ids = temporaryPipelineIds();
      const temporary: Pipeline = {
        ...ids,
        name: name.trim(),
        sort: ids.id,
        color: look.color,
        photo: look.photo,
        hide: 0,
        only_responsable_card: 0,
        environment_id: environmentId,
        column_key: columnKey(ids),
        cards: {
          data: [],
          total: 0,
          current_page: 1,
          last_page: 1,
          next_cursor: null,
          has_more: false,
        },
      };
      patchSnapshots((data) => appendColumn(data, temporary));
      try {
        const created = await createColumn({ ...scope(), name: name.trim(), ...look });
        // The column keeps its key while its id changes, so it is not drawn anew.
        patchSnapshots((data) =>
          changeColumn(data, temporary.id, {
            id: created.id,
            sort: created.sort,
            is_optimistic: false,
          }),
        );
        notify.success("Coluna cadastrada com sucesso!");
        return true;
      } catch {
        restoreBoardEntries(queryClient, saved);
        notify.error("Erro ao criar coluna.");
        return false;
      } finally {
        refetchBoard();
      }
    },
    [environmentId, patchSnapshots, queryClient, refetchBoard, scope],
  );

  const rename = useCallback(
    (pipeline: Pipeline, name: string) => {
      patchSnapshots((data) => changeColumn(data, pipeline.id, { name }));
      const timers = renameTimers.current;
      const pending = timers.get(pipeline.id);
      if (pending) clearTimeout(pending);
      timers.set(
        pipeline.id,
        setTimeout(() => {
          timers.delete(pipeline.id);
          updateColumn(pipeline.id, {
            ...scope(),
            name,
            sort: pipeline.sort,
            color: pipeline.color ?? null,
            photo: pipeline.photo ?? null,
          })
            .catch(() => notify.error(t("something_went_wrong")))
            .finally(refetchBoard);
        }, RENAME_DELAY_MS),
      );
    },
    [patchSnapshots, refetchBoard, scope, t],
  );

  const changeLook = useCallback(
    async (pipeline: Pipeline, look: { color: string } | { emoji: string }) => {
      const fields =
        "color" in look ? { color: look.color, photo: null } : { color: null, photo: look.emoji };
      const saved = saveBoardEntries(queryClient, environmentId);
      patchSnapshots((data) => changeColumn(data, pipeline.id, fields));
      try {
        await updateColumn(pipeline.id, {
          ...scope(),
          name: pipeline.name,
          sort: pipeline.sort,
          ...fields,
        });
        notify.success(
          "color" in look
            ? t("pipeline_color_updated_successfully")
            : t("pipeline_icon_updated_successfully"),
        );
      } catch {
        restoreBoardEntries(queryClient, saved);
        notify.error(t("something_went_wrong"));
      }
    },
    [environmentId, patchSnapshots, queryClient, scope, t],
  );

  const setHidden = useCallback(
    async (pipeline: Pick<Pipeline, "id">, hidden: boolean) => {
      try {
        await setColumnHidden(pipeline.id, hidden);
        patchSnapshots((data) => changeColumn(data, pipeline.id, { hide: hidden ? 1 : 0 }));
        if (hidden) notify.success(t("pipeline_hidden_successfully"));
      } catch {
        notify.error(t("something_went_wrong"));
      } finally {
        refetchBoard();
        void queryClient.invalidateQueries({
          queryKey: columnPageKeys.environment(environmentId),
        });
      }
    },
    [environmentId, patchSnapshots, queryClient, refetchBoard, t],
  );

  const remove = useCallback(
    async (pipeline: Pipeline) => {
      const saved = saveBoardEntries(queryClient, environmentId);
      patchSnapshots((data) => removeColumn(data, pipeline.id));
      // One toast for the outcome: a refusal replaces the early success.
      const toastId = `column-delete-${pipeline.id}`;
      notify.success("Coluna deletada com sucesso!", { id: toastId });
      try {
        await deleteColumn(pipeline.id);
        notify.success(t("pipeline_deleted_successfully"));
      } catch (error) {
        restoreBoardEntries(queryClient, saved);
        // The service says why (a column that still holds cards is refused, nothing is lost).
        notify.error("Erro ao deletar coluna.", {
          id: toastId,
          description: isServiceError(error) && error.message ? error.message : undefined,
        });
      } finally {
        refetchBoard();
      }
    },
    [environmentId, patchSnapshots, queryClient, refetchBoard, t],
  );

  /** Sends the column's slot among all columns; the snapshot moves it there at once. */
  const move = useCallback(
    async (pipeline: Pipeline, sortIndex: number) => {
      const saved = saveBoardEntries(queryClient, environmentId);
      patchSnapshots((data) => reorderColumn(data, pipeline.id, sortIndex));
      try {
        await moveColumn(pipeline.id, sortIndex, scope());
        notify.success("Coluna reordenada!");
        void queryClient.invalidateQueries({
          queryKey: boardListKeys.allPipelines(environmentId),
        });
        return true;
      } catch {
        restoreBoardEntries(queryClient, saved);
        notify.error("Falha ao atualizar a ordem. Mudança revertida.");
        return false;
      }
    },
    [environmentId, patchSnapshots, queryClient, scope],
  );

  return { create, rename, changeLook, setHidden, remove, move };
}
