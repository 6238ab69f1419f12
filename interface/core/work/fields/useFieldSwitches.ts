// Two settings of an environment's fields that screens switch in place: hiding the empty fields
// of its cards, and the fields shown as columns of subtask lists. Each switch shows at once, is
// put back when the service refuses, and is read again afterwards.
import { useQuery, useQueryClient, type QueryKey } from "@tanstack/react-query";
import { useCallback } from "react";
import { useTranslation } from "react-i18next";
import { isServiceError } from "../../api/errors";
import { cardScopeKeys, fieldValueKeys } from "../../query/keys";
import { notify } from "../../shell/toast";
import { useHiddenEmpty } from "./CardFieldsPanel";
import {
  fetchHiddenEmpty,
  fetchTaskColumns,
  hideEmptyFields,
  setTaskColumn,
  showEmptyFields,
} from "./fieldRequests";

type HiddenEmpty = Awaited<ReturnType<typeof fetchHiddenEmpty>>;

function useFailureToast() {
  const { t } = useTranslation();
  return useCallback(
    (failure: unknown) =>
      notify.error(
        isServiceError(failure) && failure.message
          ? failure.message
          : t("an_unexpected_error_occurred"),
      ),
    [t],
  );
}

/** Shows the change in the cache, sends it, puts the old copy back when refused. */
async function switchInCache<T>(
  queryClient: ReturnType<typeof useQueryClient>,
  key: QueryKey,
  next: (current: T | undefined) => T,
  send: () => Promise<unknown>,
): Promise<boolean> {
  await queryClient.cancelQueries({ queryKey: key });
  const previous = queryClient.getQueryData<T>(key);
  queryClient.setQueryData<T>(key, next(previous));
  try {
    await send();
    return true;
  } catch (failure) {
    queryClient.setQueryData<T>(key, previous);
    throw failure;
  }
}

/** The environment's "hide empty fields" flag and its switch (needs "edit" at the service). */
export function useHiddenEmptySwitch(environmentId: number) {
  const { t } = useTranslation();
  const queryClient = useQueryClient();
  const failed = useFailureToast();
  const flag = useHiddenEmpty(environmentId);
  const key = fieldValueKeys.hiddenEmpty(environmentId);

  const setHidden = async (hide: boolean) => {
    const flagId = flag.data?.flagId ?? null;
    if (!hide && flagId === null) return;
    try {
      await switchInCache<HiddenEmpty>(
        queryClient,
        key,
        (current) => ({ hidden: hide, flagId: current?.flagId ?? null }),
        () => (hide ? hideEmptyFields(environmentId) : showEmptyFields(flagId as number)),
      );
      notify.success(
        t(hide ? "empty_fields_successfully_hidden" : "empty_fields_successfully_activated"),
      );
    } catch (failure) {
      failed(failure);
    }
    void queryClient.invalidateQueries({ queryKey: key });
  };

  return { hidden: flag.data?.hidden === true, loading: flag.isLoading, setHidden };
}

/** The ids of the fields shown as subtask-list columns, and the switch of one of them. */
export function useTaskColumns(environmentId: number | null) {
  const queryClient = useQueryClient();
  const failed = useFailureToast();
  const key = fieldValueKeys.taskColumns(environmentId ?? "");
  const columns = useQuery({
    queryKey: key,
    queryFn: ({ signal }) => fetchTaskColumns(environmentId as number, signal),
    enabled: environmentId !== null,
  });

  const setShown = async (inputId: number, shown: boolean) => {
    if (environmentId === null) return;
    try {
      await switchInCache<number[]>(
        queryClient,
        key,
        (current = []) =>
          shown
            ? [...current.filter((id) => id !== inputId), inputId]
            : current.filter((id) => id !== inputId),
        () => setTaskColumn(environmentId, inputId, shown),
      );
    } catch (failure) {
      failed(failure);
    }
    void queryClient.invalidateQueries({ queryKey: key });
    void queryClient.invalidateQueries({ queryKey: cardScopeKeys.subtasks });
  };

  return { chosen: columns.data ?? [], loading: columns.isLoading, setShown };
}
