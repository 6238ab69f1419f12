// The preferences of the selected organisation: read once per organisation, saved one group at
// a time through a queue per group; a saved payload is merged into the cached record.
import { useQuery, useQueryClient } from "@tanstack/react-query";
import { useMemo } from "react";
import { useTranslation } from "react-i18next";
import { notify } from "../../../core/shell/toast";
import { notificationPreferenceKeys } from "../api/keys";
import { fetchPreferences, savePreferences } from "../api/requests";
import type { NotificationPreferences } from "../api/types";
import type { PreferenceGroup } from "../logic/preferencesForm";
import { GroupedSaveQueues, SaveQueue } from "../logic/saveQueue";

type Payload = Partial<NotificationPreferences>;

export function useNotificationPreferences(enterpriseUuid: string | null) {
  const { t } = useTranslation();
  const queryClient = useQueryClient();
  const key = notificationPreferenceKeys.of(enterpriseUuid);
  const query = useQuery({
    queryKey: key,
    queryFn: () => fetchPreferences(enterpriseUuid ?? ""),
    enabled: Boolean(enterpriseUuid),
  });

  const queues = useMemo(
    () =>
      new GroupedSaveQueues<PreferenceGroup, Payload>(
        () =>
          new SaveQueue<Payload>(
            (payload) => savePreferences(enterpriseUuid ?? "", payload),
            {
              saved: (payload) =>
                queryClient.setQueryData<NotificationPreferences>(key, (was) =>
                  was ? { ...was, ...payload } : was,
                ),
              failed: () => notify.error(t("preferences_update_error")),
            },
          ),
      ),
    // One set of queues per organisation.
    // eslint-disable-next-line react-hooks/exhaustive-deps
    [enterpriseUuid],
  );

  return {
    preferences: query.data,
    isLoading: query.isLoading,
    save: (group: PreferenceGroup, payload: Payload) => {
      if (!enterpriseUuid) return;
      queues.push(group, payload);
    },
  };
}
