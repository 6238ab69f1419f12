// The card's subtasks: pending and finished tabs, search, sorting, a quick add, the status of
// each and its opening over the parent, and the environment's fields chosen as columns. Dragging
// reorders under the manual or priority order only (logic/subtaskOrder), through the card
// requests.
import {
  closestCenter,
  DndContext,
  PointerSensor,
  useSensor,
  useSensors,
  type DragEndEvent,
} from "@dnd-kit/core";
import { SortableContext, useSortable, verticalListSortingStrategy } from "@dnd-kit/sortable";
import { CSS } from "@dnd-kit/utilities";
import { useQuery, useQueryClient } from "@tanstack/react-query";
import { useState, type CSSProperties } from "react";
import { useTranslation } from "react-i18next";
import { isServiceError } from "../../../core/api/errors";
import { cardListKeys } from "../../../core/query/keys";
import { useAuth } from "../../../core/session/AuthProvider";
import { notify } from "../../../core/shell/toast";
import { cardDetailQuery } from "../../../core/work/cardDetail";
import { cardStatus } from "../../../core/work/cards";
import { createCard, reorderSubtask } from "../../../core/work/cards/requests";
import { useCardActions } from "../../../core/work/cards/useCardActions";
import { useFieldDefinitions } from "../../../core/work/fields/CardFieldsPanel";
import type { FieldDefinition } from "../../../core/work/fields/fieldModel";
import { useTaskColumns } from "../../../core/work/fields/useFieldSwitches";
import { useOpenCard } from "../../../core/work/openCard/OpenCardProvider";
import { priorityStyle } from "../../../core/work/priority";
import type { DetailCard } from "../api/types";
import { useChildList, useDebounced } from "../hooks/useChildList";
import { chosenColumns, columnChoices } from "../logic/subtaskColumns";
import { decideReorder } from "../logic/subtaskOrder";
import { SubtaskColumnCell, SubtaskColumnsHeader, SubtaskColumnsMenu } from "./SubtaskColumns";

type Row = Record<string, unknown> & { id: number; uuid?: string; title?: string | null };

const SORTS: readonly { value: string; labelKey: string }[] = [
  { value: "sort", labelKey: "sort_manual" },
  { value: "created_at", labelKey: "created_at" },
  { value: "priority", labelKey: "priority_text" },
  { value: "due_date", labelKey: "due_date_text" },
  { value: "title", labelKey: "title_text" },
];

function SubtaskRow({
  row,
  canEdit,
  columns,
  parentTitle,
}: {
  row: Row;
  canEdit: boolean;
  columns: readonly FieldDefinition[];
  parentTitle: string;
}) {
  const { t } = useTranslation();
  const actions = useCardActions();
  const openCard = useOpenCard();
  const sortable = useSortable({ id: row.id, disabled: !canEdit });
  const status = cardStatus(row as { date_conclusion?: unknown; progress?: unknown });
  const priority = priorityStyle(row.priority);
  return (
    <li
      ref={sortable.setNodeRef}
      style={{
        transform: CSS.Transform.toString(sortable.transform),
        transition: sortable.transition,
      }}
      className={`subtask-row subtask-grid${status === "completed" ? " done" : ""}`}
      data-testid="subtask-row"
      {...sortable.attributes}
      {...sortable.listeners}
    >
      <input
        type="checkbox"
        checked={status === "completed"}
        disabled={!canEdit}
        onPointerDown={(e) => e.stopPropagation()}
        onChange={() =>
          void actions.setStatus(
            { ...row, id: row.id },
            status === "completed" ? "pending" : "completed",
            true,
          )
        }
        aria-label={row.title ?? ""}
      />
      <button
        type="button"
        className="subtask-title"
        onPointerDown={(e) => e.stopPropagation()}
        onClick={() => typeof row.uuid === "string" && openCard.openSubtask(row.uuid, row)}
      >
        {row.title || t("untitled_card")}
      </button>
      <span className="subtask-priority-cell">
        {priority && (
          <span
            className="subtask-priority"
            style={{ borderColor: priority.border, color: priority.colour }}
          >
            {t(priority.labelKey)}
          </span>
        )}
      </span>
      {columns.map((definition) => (
        <SubtaskColumnCell
          key={definition.id}
          definition={definition}
          subtask={row}
          parentTitle={parentTitle}
        />
      ))}
    </li>
  );
}

/** The definitions of the card's environment: the detail's own, else fetched. */
function useEnvironmentDefinitions(card: DetailCard, environmentId: number | null) {
  const detail = useQuery({ ...cardDetailQuery(card.uuid), enabled: false });
  const given = detail.data?.environment_inputs;
  const fetched = useFieldDefinitions(
    environmentId ?? 0,
    given?.length || environmentId === null ? (given ?? []) : undefined,
  );
  return given?.length ? given : (fetched.data ?? []);
}

export function SubtasksTab({
  card,
  canEdit,
  environmentId,
}: {
  card: DetailCard;
  canEdit: boolean;
  environmentId: number | null;
}) {
  const { t } = useTranslation();
  const { user } = useAuth();
  const queryClient = useQueryClient();
  const [step, setStep] = useState<"pending" | "finish">("pending");
  const [typed, setTyped] = useState("");
  const [sortBy, setSortBy] = useState("sort");
  const [title, setTitle] = useState("");
  const search = useDebounced(typed);
  const { query, items } = useChildList("subtask", card.id, step, search, sortBy);
  const rows = items as Row[];
  const sensors = useSensors(useSensor(PointerSensor, { activationConstraint: { distance: 4 } }));
  const definitions = useEnvironmentDefinitions(card, environmentId);
  const taskColumns = useTaskColumns(environmentId);
  const columns = chosenColumns(definitions, taskColumns.chosen);

  const add = async () => {
    const name = title.trim();
    if (!name || !user) return;
    setTitle("");
    try {
      await createCard({
        title: name,
        userId: user.id,
        pipelineId: null,
        environmentId: null,
        parentCardId: card.id,
      });
      notify.success(t("task_created_successfully"));
    } catch {
      notify.error(t("error_creating_item"));
    }
    void queryClient.invalidateQueries({ queryKey: cardListKeys.subtasks(card.id) });
  };

  const onDragEnd = async (event: DragEndEvent) => {
    if (!event.over) return;
    const from = rows.findIndex((r) => r.id === event.active.id);
    const to = rows.findIndex((r) => r.id === event.over?.id);
    const decision = decideReorder(rows, from, to, sortBy, canEdit);
    if (decision.kind === "refused-sort") {
      notify.info(t("sort_active_title"), { description: t("sort_active_description") });
      return;
    }
    if (decision.kind === "blocked-priority") {
      notify.warning(t("move_blocked_title"), { description: t("move_blocked_description") });
      return;
    }
    if (decision.kind !== "move") return;
    try {
      await reorderSubtask(rows[from].id, {
        toPosition: decision.toPosition,
        screen: step,
        previousId: decision.previousId,
        nextId: decision.nextId,
      });
      notify.success(t("subtask_reordered"));
    } catch (error) {
      notify.error(t("subtask_reorder_failed"), {
        description:
          isServiceError(error) && error.message ? error.message : t("subtask_reorder_error"),
      });
    }
    void queryClient.invalidateQueries({ queryKey: cardListKeys.subtasks(card.id) });
  };

  return (
    <section className="subtasks-tab" data-testid="subtasks-tab">
      <div className="list-toolbar">
        <div role="tablist" className="detail-subtabs">
          {(["pending", "finish"] as const).map((s) => (
            <button
              key={s}
              type="button"
              role="tab"
              aria-selected={step === s}
              onClick={() => setStep(s)}
            >
              {t(s === "pending" ? "pending_item" : "completed_item")}
            </button>
          ))}
        </div>
        <input
          className="field-input list-search"
          value={typed}
          placeholder={t("search_text")}
          onChange={(e) => setTyped(e.target.value)}
        />
        <select
          className="field-select list-sort"
          value={sortBy}
          onChange={(e) => setSortBy(e.target.value)}
          data-testid="subtask-sort"
        >
          {SORTS.map((s) => (
            <option key={s.value} value={s.value}>
              {t(s.labelKey)}
            </option>
          ))}
        </select>
        {canEdit && environmentId !== null && (
          <SubtaskColumnsMenu
            choices={columnChoices(definitions, taskColumns.chosen)}
            onToggle={(inputId, shown) => void taskColumns.setShown(inputId, shown)}
          />
        )}
      </div>
      {canEdit && (
        <input
          className="field-input subtask-add"
          value={title}
          placeholder={t("add_subtask_placeholder")}
          onChange={(e) => setTitle(e.target.value)}
          onKeyDown={(e) => {
            if (e.key === "Enter") void add();
          }}
          data-testid="subtask-add"
        />
      )}
      {query.isPending ? (
        <p className="detail-empty">…</p>
      ) : rows.length === 0 ? (
        <p className="detail-empty">
          {step === "finish" ? t("no_task_delivered") : t("no_task_waiting")}
        </p>
      ) : (
        <DndContext
          sensors={sensors}
          collisionDetection={closestCenter}
          onDragEnd={(e) => void onDragEnd(e)}
        >
          <SortableContext items={rows.map((r) => r.id)} strategy={verticalListSortingStrategy}>
            <div
              className={`subtask-table${columns.length > 0 ? " with-columns" : ""}`}
              style={{ "--subtask-columns": columns.length } as CSSProperties}
              data-testid="subtask-table"
            >
              {columns.length > 0 && <SubtaskColumnsHeader columns={columns} />}
              <ul className="subtask-list">
                {rows.map((row) => (
                  <SubtaskRow
                    key={row.id}
                    row={row}
                    canEdit={canEdit}
                    columns={columns}
                    parentTitle={card.title ?? ""}
                  />
                ))}
              </ul>
            </div>
          </SortableContext>
        </DndContext>
      )}
      {query.hasNextPage && (
        <button type="button" className="link-button" onClick={() => void query.fetchNextPage()}>
          {t("load_more_text")}
        </button>
      )}
    </section>
  );
}
