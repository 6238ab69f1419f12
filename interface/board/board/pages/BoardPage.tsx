// The board of the current environment: its toolbar, its columns (a skeleton while they load,
// the empty board by right when there are none) and a new column after the last.
import "../components/board.css";
import { useQuery } from "@tanstack/react-query";
import { useCallback, useMemo, useRef, useState } from "react";
import { useTranslation } from "react-i18next";
import { useEnvironmentContext } from "../../../core/environment/EnvironmentProvider";
import { useEnvironmentOutlet } from "../../../core/environment/environmentOutlet";
import { useEnterpriseContext } from "../../../core/organisation/EnterpriseProvider";
import { useEnterpriseUsers } from "../../../core/organisation/useMembers";
import { useAuth } from "../../../core/session/AuthProvider";
import { usePageTitle } from "../../../core/shell/usePageTitle";
import { useDeleteColumnDialog } from "../../../core/work/components/DeleteColumnDialog";
import { useOpenNewCardDialog } from "../../../core/work/components/NewCardDialog";
import { hasMinPermission } from "../../../core/work/rights";
import type { Environment, Pipeline } from "../../../core/work/types";
import { boardListKeys } from "../api/keys";
import { fetchAllPipelines, fetchEnvironmentTags } from "../api/requests";
import { Board } from "../components/Board";
import { BoardSkeleton, EmptyBoard, HiddenColumns, NewColumnForm } from "../components/BoardParts";
import { BoardToolbar } from "../components/BoardToolbar";
import type { ColumnHeaderActions } from "../components/ColumnHeader";
import { useCollapsedColumns } from "../hooks/collapsedColumns";
import { useBoardLive } from "../hooks/useBoardLive";
import { useBoardSnapshot } from "../hooks/useBoardSnapshot";
import { useBoardView } from "../hooks/useBoardView";
import { useColumnActions } from "../hooks/useColumnActions";
import { useCreateColumnCard } from "../hooks/useCreateColumnCard";

const TAGS_STALE_MS = 5 * 60_000;

function EnvironmentBoard({ environment }: { environment: Environment }) {
  const { t } = useTranslation();
  const { user, role } = useAuth();
  const { enterprise } = useEnterpriseContext();
  const askDeleteColumn = useDeleteColumnDialog();
  const enterpriseId = enterprise?.id ?? null;
  const { state, view, setState, clear, isFiltered } = useBoardView(environment.uuid);
  const { query, pipelines, visible } = useBoardSnapshot(environment, view);
  const allPipelines = useQuery({
    queryKey: boardListKeys.allPipelines(environment.id),
    queryFn: () => fetchAllPipelines(environment.id),
  });
  const tags = useQuery({
    queryKey: boardListKeys.tags(environment.id),
    queryFn: () => fetchEnvironmentTags(environment.id),
    staleTime: TAGS_STALE_MS,
  });
  const people = useEnterpriseUsers();
  const { collapsed, toggle } = useCollapsedColumns(enterpriseId, environment.id);
  const columns = useColumnActions(environment, enterpriseId);
  const createCard = useCreateColumnCard(environment, user?.id ?? null);
  useBoardLive(enterpriseId, environment.id);
  const [newColumn, setNewColumn] = useState(false);
  const { settingsOpen, toggleSettings } = useEnvironmentOutlet();
  const boardEnd = useRef<HTMLDivElement>(null);

  const canEdit = hasMinPermission(environment, "edit", role);
  const canManage = hasMinPermission(environment, "complete_access", role);

  const all = allPipelines.data ?? pipelines;
  const hidden = useMemo(() => all.filter((pipeline) => pipeline.hide === 1), [all]);

  const actions = useMemo<ColumnHeaderActions>(
    () => ({
      rename: columns.rename,
      changeLook: (pipeline, look) => void columns.changeLook(pipeline, look),
      hide: (pipeline) => void columns.setHidden(pipeline, true),
      askDelete: (pipeline) =>
        askDeleteColumn({
          pipeline,
          environmentId: environment.id,
          onConfirm: () => void columns.remove(pipeline),
        }),
    }),
    [askDeleteColumn, columns, environment.id],
  );

  const onCreateCard = useCallback(
    (pipeline: Pipeline, title: string, top: boolean) => void createCard(pipeline, title, top),
    [createCard],
  );

  const create = useCallback(
    async (name: string, look: { color: string | null; photo: string | null }) => {
      const created = await columns.create(name, look);
      if (created) {
        setTimeout(
          () => boardEnd.current?.scrollIntoView({ behavior: "smooth", inline: "end" }),
          100,
        );
      }
      return created;
    },
    [columns],
  );

  const openNewCard = useOpenNewCardDialog();
  const newTask = useCallback(() => openNewCard({ environment }), [environment, openNewCard]);

  const toolbar = (
    <BoardToolbar
      state={state}
      setView={(patch) => void setState(patch)}
      clear={clear}
      filtered={isFiltered}
      people={people.data ?? []}
      tags={tags.data ?? []}
      canEdit={canEdit && visible.length > 0}
      canManage={canManage}
      settingsOpen={settingsOpen}
      onToggleSettings={toggleSettings}
      onNewTask={newTask}
      hiddenColumns={
        <HiddenColumns
          hidden={hidden}
          canManage={canManage}
          onShow={(pipeline) => void columns.setHidden(pipeline, false)}
        />
      }
    />
  );

  if (query.isPending) {
    return (
      <div className="board-page">
        {toolbar}
        <BoardSkeleton />
      </div>
    );
  }

  const newColumnSlot = newColumn ? (
    <NewColumnForm onCreate={create} onCancel={() => setNewColumn(false)} />
  ) : null;

  return (
    <div className="board-page" data-testid="board-page">
      {toolbar}
      {visible.length === 0 ? (
        (newColumnSlot ?? <EmptyBoard canEdit={canEdit} onNewColumn={() => setNewColumn(true)} />)
      ) : (
        <Board
          environment={environment}
          enterpriseUuid={enterprise?.uuid ?? ""}
          view={view}
          columns={visible}
          allColumns={all}
          collapsed={collapsed}
          canEdit={canEdit}
          canManage={canManage}
          onToggleCollapse={toggle}
          onCreateCard={onCreateCard}
          onMoveColumn={columns.move}
          actions={actions}
          trailing={
            <div className="board-trailing" ref={boardEnd}>
              {newColumnSlot ??
                (canManage && (
                  <button
                    type="button"
                    className="new-column-button"
                    data-testid="new-column"
                    onClick={() => setNewColumn(true)}
                  >
                    + {t("new_column")}
                  </button>
                ))}
            </div>
          }
        />
      )}
    </div>
  );
}

export default function BoardPage() {
  const { t } = useTranslation();
  const { environment, isRouteEnvironmentResolving } = useEnvironmentContext();
  usePageTitle(environment?.name || t("environment_word"));
  if (!environment || isRouteEnvironmentResolving) {
    return (
      <div className="board-page">
        <BoardSkeleton />
      </div>
    );
  }
  return <EnvironmentBoard key={environment.id} environment={environment} />;
}
