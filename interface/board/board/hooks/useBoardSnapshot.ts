// The board snapshot of the current environment and view. A refusal (403) leaves the
// environment for the organisation's page.
import { useQuery } from "@tanstack/react-query";
import { useEffect, useMemo } from "react";
import { useNavigate } from "react-router";
import { isServiceError } from "../../../core/api/errors";
import { useEnvironmentContext } from "../../../core/environment/EnvironmentProvider";
import { useEnterpriseContext } from "../../../core/organisation/EnterpriseProvider";
import { boardSnapshotQuery } from "../../../core/work/boardQueries";
import type { BoardView } from "../../../core/work/boardView";
import type { Environment, Pipeline } from "../../../core/work/types";

export function useBoardSnapshot(environment: Environment | null, view: BoardView) {
  const navigate = useNavigate();
  const { setEnvironment } = useEnvironmentContext();
  const { enterprise } = useEnterpriseContext();
  const query = useQuery({
    ...boardSnapshotQuery(environment?.id ?? 0, view),
    enabled: environment !== null,
  });

  const refused = isServiceError(query.error) && query.error.status === 403;
  useEffect(() => {
    if (!refused) return;
    const organisation = /^\/c\/([^/]+)/.exec(window.location.pathname)?.[1] ?? enterprise?.uuid;
    setEnvironment(null);
    navigate(organisation ? `/c/${organisation}` : "/", { replace: true });
  }, [refused, enterprise, navigate, setEnvironment]);

  const pipelines = query.data?.pipelines;
  const visible = useMemo<Pipeline[]>(
    () => (pipelines ?? []).filter((pipeline) => pipeline.hide !== 1),
    [pipelines],
  );
  return { query, pipelines: pipelines ?? [], visible };
}
