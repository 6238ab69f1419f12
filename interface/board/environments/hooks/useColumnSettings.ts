// What the settings panel does to the environment's columns: the whole list (hidden ones too, in
// order), rename, hide or show, move to another place among all of them, delete, and new columns
// created one after another. The list changes at once and is put back when the service refuses;
// afterwards the list, the board and its column pages are read again.
import { useQuery, useQueryClient } from "@tanstack/react-query";
import { useCallback } from "react";
import { useTranslation } from "react-i18next";
import { isServiceError } from "../../../core/api/errors";
import {
  boardKeys,
  cardDestinationKeys,
  columnPageKeys,
  pagedBoardKeys,
} from "../../../core/query/keys";
import { notify } from "../../../core/shell/toast";
import { fetchAllPipelines } from "../../../core/work/cards/destinations";
import {
  createColumnsInOrder,
  deleteColumn,
  moveColumn,
  setColumnHidden,
  updateColumn,
  type ColumnScope,
} from "../../../core/work/columnRequests";
import type { Environment, Pipeline } from "../../../core/work/types";
import type { NewColumn } from "../api/types";
import { movedColumn, withoutColumn, withColumnChange } from "../../../core/work/columnList";
import { useWorkScope } from "./useWorkScope";

export function useColumnSettings(environment: Environment) {
  const { t } = useTranslation();
  const queryClient = useQueryClient();
  const { enterpriseId } = useWorkScope();
  const environmentId = environment.id;
  const listKey = cardDestinationKeys.pipelines(environmentId);
  const list = useQuery({ queryKey: listKey, queryFn: () => fetchAllPipelines(environmentId) });

  const refetch = useCallback(() => {
    for (const queryKey of [
      listKey,
      boardKeys.environment(environmentId),
      columnPageKeys.environment(environmentId),
      pagedBoardKeys.of(environmentId),
    ])
      void queryClient.invalidateQueries({ queryKey });
  }, [environmentId, listKey, queryClient]);

  /** Changes the list at once; answers the list as it was, to put back on a refusal. */
  const patch = useCallback(
    (change: (columns: Pipeline[]) => Pipeline[]) => {
      const saved = queryClient.getQueryData<Pipeline[]>(listKey);
      if (saved) queryClient.setQueryData<Pipeline[]>(listKey, change(saved));
      return () => queryClient.setQueryData(listKey, saved);
    },
    [listKey, queryClient],
  );

  /**
   * One change: the list at once, then the request; put back with the error toast (or the
   * refusal's own words through `failed`) when the service refuses, then everything read again.
   */
  const apply = useCallback(
    async (
      change: (columns: Pipeline[]) => Pipeline[],
      send: () => Promise<unknown>,
      succeeded: string,
      failed: (error: unknown) => void,
    ) => {
      const restore = patch(change);
      try {
        await send();
        notify.success(succeeded);
      } catch (error) {
        restore();
        failed(error);
      } finally {
        refetch();
      }
    },
    [patch, refetch],
  );

  const scope = useCallback((): ColumnScope | null => {
    if (enterpriseId === null) {
      notify.error(t("pipeline_settings_scope_missing"));
      return null;
    }
    return { enterprise_id: enterpriseId, environment_id: environmentId };
  }, [enterpriseId, environmentId, t]);

  /** Saves a new name; a blank one is refused and the field goes back to the column's name. */
  const rename = useCallback(
    async (pipeline: Pipeline, name: string): Promise<void> => {
      const trimmed = name.trim();
      if (trimmed === pipeline.name) return;
      if (trimmed === "") {
        notify.error(t("enter_the_column_name_toast"));
        return;
      }
      const where = scope();
      if (!where) return;
      await apply(
        (columns) => withColumnChange(columns, pipeline.id, { name: trimmed }),
        () =>
          updateColumn(pipeline.id, {
            ...where,
            name: trimmed,
            sort: pipeline.sort,
            color: pipeline.color ?? null,
            photo: pipeline.photo ?? null,
          }),
        t("pipeline_settings_updated"),
        () => notify.error(t("pipeline_settings_update_failed")),
      );
    },
    [apply, scope, t],
  );

  const setHidden = useCallback(
    async (pipeline: Pipeline, hidden: boolean) => {
      await apply(
        (columns) => withColumnChange(columns, pipeline.id, { hide: hidden ? 1 : 0 }),
        () => setColumnHidden(pipeline.id, hidden),
        t(hidden ? "pipeline_hidden_successfully" : "pipeline_shown_successfully"),
        () => notify.error(t("something_went_wrong")),
      );
    },
    [apply, t],
  );

  /** Moves a column to `index` of the whole list, the place the service is sent as `sort`. */
  const move = useCallback(
    async (pipeline: Pipeline, index: number) => {
      const where = scope();
      if (!where) return;
      await apply(
        (columns) => movedColumn(columns, pipeline.id, index),
        () => moveColumn(pipeline.id, index, where),
        t("pipeline_settings_order_saved"),
        () => notify.error(t("pipeline_settings_order_failed")),
      );
    },
    [apply, scope, t],
  );

  const remove = useCallback(
    (pipeline: Pipeline) =>
      apply(
        (columns) => withoutColumn(columns, pipeline.id),
        () => deleteColumn(pipeline.id),
        t("pipeline_settings_deleted"),
        // The service says why (a card may have arrived since the dialog looked).
        (error) =>
          notify.error(t("pipeline_settings_delete_failed"), {
            description: isServiceError(error) && error.message ? error.message : undefined,
          }),
      ),
    [apply, t],
  );

  /**
   * Creates the named rows in order; answers the rows still to create (the one refused and those
   * after it), so nothing typed is lost. Unnamed rows are dropped.
   */
  const create = useCallback(
    async (rows: NewColumn[]): Promise<NewColumn[]> => {
      const named = rows.filter((row) => row.name.trim() !== "");
      if (named.length === 0) {
        notify.error(t("enter_the_column_name_toast"));
        return rows;
      }
      const where = scope();
      if (!where) return rows;
      const { left } = await createColumnsInOrder(named, (row) => ({
        ...where,
        name: row.name.trim(),
        color: row.color,
        photo: null,
      }));
      if (left.length === 0) notify.success(t("column_registered_successfully"));
      else notify.error(t("pipeline_settings_create_failed"));
      refetch();
      return left;
    },
    [refetch, scope, t],
  );

  return {
    columns: list.data ?? [],
    loading: list.isLoading,
    rename,
    setHidden,
    move,
    remove,
    create,
  };
}
