// Opening an environment from the sidebar, the folder page or the search: it becomes current
// with its folder as breadcrumb, its board data is refreshed and its remembered view opens.
import { useQueryClient } from "@tanstack/react-query";
import { useCallback } from "react";
import { useNavigate } from "react-router";
import { useEnvironmentContext } from "../../../core/environment/EnvironmentProvider";
import { environmentPath, openedFromFolder } from "../../../core/environment/routeResolution";
import { readNavMemory } from "../../../core/shell/navMemory";
import type { Environment, Folder } from "../../../core/work/types";
import { environmentKeys } from "../api/keys";
import { useWorkScope } from "./useWorkScope";

export function useOpenEnvironment() {
  const navigate = useNavigate();
  const queryClient = useQueryClient();
  const { handleEnvironmentChange } = useEnvironmentContext();
  const { enterpriseId, enterpriseUuid, userId } = useWorkScope();

  const pathOf = useCallback(
    (environment: Pick<Environment, "uuid">) =>
      environmentPath(
        enterpriseUuid,
        environment.uuid,
        userId !== null && enterpriseId !== null ? readNavMemory(userId, enterpriseId) : null,
      ),
    [enterpriseId, enterpriseUuid, userId],
  );

  const open = useCallback(
    (environment: Environment, folder: Pick<Folder, "id" | "name"> | null) => {
      void handleEnvironmentChange(openedFromFolder(environment, folder));
      void queryClient.invalidateQueries({
        queryKey: environmentKeys.pipelineCards(environment.id),
      });
      navigate(pathOf(environment));
    },
    [handleEnvironmentChange, navigate, pathOf, queryClient],
  );

  return { open, pathOf };
}
