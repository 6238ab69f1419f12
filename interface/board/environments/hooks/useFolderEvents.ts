// Folder changes made by other members ("folder.updated" on the organisation channel, with the
// folder and the action): the tree and the changed folder's page load again.
import { useQueryClient } from "@tanstack/react-query";
import { useMemo } from "react";
import { withDottedNames, type HandlerTable } from "../../../core/live/handlerTable";
import { useEnterpriseWS } from "../../../core/live/useLiveScope";
import { folderKeys, folderTreeKeys } from "../api/keys";

export function useFolderEvents(enterpriseId: number | null): void {
  const queryClient = useQueryClient();
  const table = useMemo<HandlerTable>(
    () =>
      withDottedNames({
        "folder.updated": () => {
          void queryClient.invalidateQueries({ queryKey: folderTreeKeys.all });
          void queryClient.invalidateQueries({ queryKey: folderKeys.allById });
        },
      }),
    [queryClient],
  );
  useEnterpriseWS(enterpriseId, table);
}
