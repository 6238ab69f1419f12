// The settings panel's columns: every column of the environment, hidden ones too, in order, each
// with a handle to drag it to another place (or move it with the keyboard), its name (saved on
// leaving the field), hide or show, and delete through the dialog that reads the column's size
// first; under them, rows of new columns created together.
import {
  closestCenter,
  DndContext,
  KeyboardSensor,
  PointerSensor,
  useSensor,
  useSensors,
  type DndContextProps,
  type DragEndEvent,
  type UniqueIdentifier,
} from "@dnd-kit/core";
import {
  SortableContext,
  sortableKeyboardCoordinates,
  useSortable,
  verticalListSortingStrategy,
} from "@dnd-kit/sortable";
import { CSS } from "@dnd-kit/utilities";
import { useEffect, useState } from "react";
import { useTranslation } from "react-i18next";
import { ColumnIcon } from "../../../core/work/components/ColumnIcon";
import { useDeleteColumnDialog } from "../../../core/work/components/DeleteColumnDialog";
import { canManageEnvironment } from "../../../core/work/rights";
import type { Environment, Pipeline } from "../../../core/work/types";
import type { NewColumn } from "../api/types";
import { useColumnSettings } from "../hooks/useColumnSettings";
import { useWorkScope } from "../hooks/useWorkScope";
import { NewColumnRows } from "./NewColumnRows";

function EyeIcon({ crossed }: { crossed: boolean }) {
  return (
    <svg width="16" height="16" viewBox="0 0 24 24" fill="none" stroke="currentColor" aria-hidden>
      <path strokeWidth="2" d="M2 12s3.6-7 10-7 10 7 10 7-3.6 7-10 7S2 12 2 12Z" />
      <circle strokeWidth="2" cx="12" cy="12" r="3" />
      {crossed && <path strokeWidth="2" strokeLinecap="round" d="M4 4l16 16" />}
    </svg>
  );
}

function TrashIcon() {
  return (
    <svg width="16" height="16" viewBox="0 0 24 24" fill="none" stroke="currentColor" aria-hidden>
      <path
        strokeWidth="2"
        strokeLinecap="round"
        strokeLinejoin="round"
        d="M4 7h16M9 7V4h6v3M6 7l1 13h10l1-13M10 11v6M14 11v6"
      />
    </svg>
  );
}

interface RowActions {
  rename: (pipeline: Pipeline, name: string) => void;
  setHidden: (pipeline: Pipeline, hidden: boolean) => void;
  askDelete: (pipeline: Pipeline) => void;
}

function ColumnRow({
  pipeline,
  canManage,
  actions,
}: {
  pipeline: Pipeline;
  canManage: boolean;
  actions: RowActions;
}) {
  const { t } = useTranslation();
  const sortable = useSortable({ id: pipeline.id, disabled: !canManage });
  const [name, setName] = useState(pipeline.name);
  // A name saved (or refused, or changed on the board) comes back to the field.
  useEffect(() => setName(pipeline.name), [pipeline.name]);
  const hidden = pipeline.hide === 1;
  return (
    <li
      ref={sortable.setNodeRef}
      className={`settings-column${hidden ? " hidden" : ""}${sortable.isDragging ? " dragging" : ""}`}
      style={{
        transform: CSS.Translate.toString(sortable.transform),
        transition: sortable.transition,
      }}
      data-testid="settings-column"
      data-column-id={pipeline.id}
      data-hidden={hidden}
    >
      {canManage && (
        <button
          type="button"
          className="settings-column-handle"
          aria-label={t("drag_column", { name: pipeline.name })}
          title={t("drag_column", { name: pipeline.name })}
          {...sortable.attributes}
          {...sortable.listeners}
        >
          ⠿
        </button>
      )}
      <ColumnIcon pipeline={pipeline} />
      <input
        className="settings-column-name"
        value={name}
        readOnly={!canManage}
        aria-label={t("column_name")}
        onChange={(event) => setName(event.target.value)}
        onBlur={() => {
          if (name.trim() === "") setName(pipeline.name);
          actions.rename(pipeline, name);
        }}
        onKeyDown={(event) => {
          if (event.key === "Enter") event.currentTarget.blur();
          if (event.key === "Escape") {
            setName(pipeline.name);
            event.stopPropagation();
          }
        }}
      />
      {hidden && <span className="settings-column-tag">{t("column_hidden_tag")}</span>}
      {canManage && (
        <>
          <button
            type="button"
            className="settings-column-action"
            aria-pressed={hidden}
            aria-label={`${t(hidden ? "show_column" : "hide_column")}: ${pipeline.name}`}
            title={t(hidden ? "show_column" : "hide_column")}
            data-testid="settings-column-visibility"
            onClick={() => actions.setHidden(pipeline, !hidden)}
          >
            <EyeIcon crossed={hidden} />
          </button>
          <button
            type="button"
            className="settings-column-action danger"
            aria-label={`${t("exclude_item")}: ${pipeline.name}`}
            title={t("exclude_item")}
            data-testid="settings-column-delete"
            onClick={() => actions.askDelete(pipeline)}
          >
            <TrashIcon />
          </button>
        </>
      )}
    </li>
  );
}

export function ColumnsSection({ environment }: { environment: Environment }) {
  const { t } = useTranslation();
  const askDeleteColumn = useDeleteColumnDialog();
  const { sessionRole } = useWorkScope();
  const canManage = canManageEnvironment(environment, sessionRole);
  const settings = useColumnSettings(environment);
  const [drafts, setDrafts] = useState<NewColumn[]>([]);
  const [saving, setSaving] = useState(false);
  const sensors = useSensors(
    useSensor(PointerSensor, { activationConstraint: { distance: 4 } }),
    useSensor(KeyboardSensor, { coordinateGetter: sortableKeyboardCoordinates }),
  );
  const columns = settings.columns;

  // What a screen reader hears while a column is moved with the keyboard, in the page's words.
  const nameOf = (id: UniqueIdentifier | undefined) =>
    columns.find((column) => column.id === id)?.name ?? "";
  const accessibility = {
    screenReaderInstructions: { draggable: t("drag_column_instructions") },
    announcements: {
      onDragStart: ({ active }) => t("drag_column_started", { name: nameOf(active.id) }),
      // Nothing to say while it is over its own place (as at the pick-up, which was just said).
      onDragOver: ({ active, over }) =>
        !over || over.id === active.id
          ? undefined
          : t("drag_column_over", { name: nameOf(active.id), target: nameOf(over.id) }),
      onDragEnd: ({ active, over }) =>
        t("drag_column_dropped", { name: nameOf(active.id), target: nameOf(over?.id) }),
      onDragCancel: ({ active }) => t("drag_column_cancelled", { name: nameOf(active.id) }),
    },
  } satisfies Pick<DndContextProps, "accessibility">["accessibility"];

  const onDragEnd = ({ active, over }: DragEndEvent) => {
    if (!over || active.id === over.id) return;
    const moving = columns.find((column) => column.id === active.id);
    const index = columns.findIndex((column) => column.id === over.id);
    if (moving && index >= 0) void settings.move(moving, index);
  };

  const actions: RowActions = {
    rename: (pipeline, name) => void settings.rename(pipeline, name),
    setHidden: (pipeline, hidden) => void settings.setHidden(pipeline, hidden),
    askDelete: (pipeline) =>
      askDeleteColumn({
        pipeline,
        environmentId: environment.id,
        question: {
          title: t("do_you_really_want_to_delete_the_column"),
          description: pipeline.name,
        },
        onConfirm: () => void settings.remove(pipeline),
      }),
  };

  const save = async () => {
    setSaving(true);
    setDrafts(await settings.create(drafts));
    setSaving(false);
  };

  return (
    <section className="columns-section" data-testid="columns-section">
      <h3>{t("columns_text")}</h3>
      {columns.length === 0 && !settings.loading && (
        <p className="muted">{t("environment_without_columns")}</p>
      )}
      <DndContext
        sensors={sensors}
        collisionDetection={closestCenter}
        accessibility={accessibility}
        onDragEnd={onDragEnd}
      >
        <SortableContext
          items={columns.map((column) => column.id)}
          strategy={verticalListSortingStrategy}
        >
          <ul className="settings-column-list">
            {columns.map((pipeline) => (
              <ColumnRow
                key={pipeline.id}
                pipeline={pipeline}
                canManage={canManage}
                actions={actions}
              />
            ))}
          </ul>
        </SortableContext>
      </DndContext>
      {canManage && (
        <div className="settings-new-columns">
          <NewColumnRows columns={drafts} onChange={setDrafts} />
          {drafts.length > 0 && (
            <div className="settings-new-columns-actions">
              <button type="button" className="button" onClick={() => setDrafts([])}>
                {t("cancel_text")}
              </button>
              <button
                type="button"
                className="button primary"
                disabled={saving}
                data-testid="save-new-columns"
                onClick={() => void save()}
              >
                {saving ? t("saving_text") : t("save_text")}
              </button>
            </div>
          )}
        </div>
      )}
    </section>
  );
}
