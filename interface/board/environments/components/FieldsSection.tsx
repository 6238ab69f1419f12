// The settings panel's fields: the environment's custom fields (order, edit, delete, where each
// shows), the native fields' visibility, the hide-empty-fields switch and the fields offered as
// subtask-list columns (never file fields).
import { useQuery, useQueryClient } from "@tanstack/react-query";
import { useTranslation } from "react-i18next";
import { isServiceError } from "../../../core/api/errors";
import { useEnvironmentContext } from "../../../core/environment/EnvironmentProvider";
import { cardScopeKeys, fieldValueKeys } from "../../../core/query/keys";
import { useDialog } from "../../../core/shell/DialogProvider";
import { notify } from "../../../core/shell/toast";
import { useFieldDefinitions, useHiddenEmpty } from "../../../core/work/fields/CardFieldsPanel";
import { editField } from "../../../core/work/fields/definitionRequests";
import { refetchAfterFieldChange } from "../../../core/work/fields/fieldCaches";
import { useDeleteField } from "../../../core/work/fields/FieldDeleteDialog";
import { FieldDialog } from "../../../core/work/fields/FieldDialog";
import {
  canonicalInputType,
  FIELD_TYPES,
  FIELD_VISIBILITY_CHOICES,
  NATIVE_VISIBILITY_CHOICES,
  orderedDefinitions,
  visibilityChoiceOf,
  type FieldDefinition,
  type FieldVisibilityChoice,
} from "../../../core/work/fields/fieldModel";
import {
  fetchTaskColumns,
  hideEmptyFields,
  setTaskColumn,
  showEmptyFields,
} from "../../../core/work/fields/fieldRequests";
import { hasMinPermission } from "../../../core/work/rights";
import type { Environment } from "../../../core/work/types";
import { field } from "../../../core/work/values";
import { setCustomFieldFlags } from "../../../core/work/fields/visibilityChanges";
import { Menu } from "../../../core/shell/Menu";
import { useWorkScope } from "../hooks/useWorkScope";

function typeLabelKey(type: string): string {
  return (
    FIELD_TYPES.find((choice) => choice.type === canonicalInputType(type))?.labelKey ??
    "field_type_text"
  );
}

export function FieldsSection({ environment }: { environment: Environment }) {
  const { t } = useTranslation();
  const queryClient = useQueryClient();
  const { openDialog } = useDialog();
  const { updateFieldVisibility } = useEnvironmentContext();
  const { enterpriseId, sessionRole } = useWorkScope();
  const canEdit = hasMinPermission(environment, "edit", sessionRole);
  const canManage = hasMinPermission(environment, "complete_access", sessionRole);
  const definitions = useFieldDefinitions(environment.id);
  const hiddenEmpty = useHiddenEmpty(environment.id);
  const taskColumns = useQuery({
    queryKey: fieldValueKeys.taskColumns(environment.id),
    queryFn: ({ signal }) => fetchTaskColumns(environment.id, signal),
  });
  const fields = orderedDefinitions(definitions.data);

  const failed = (failure: unknown) =>
    notify.error(isServiceError(failure) ? failure.message : t("an_unexpected_error_occurred"));
  const changed = () => refetchAfterFieldChange(queryClient, environment.id);

  const setVisibility = async (definition: FieldDefinition, choice: FieldVisibilityChoice) => {
    const chosen = FIELD_VISIBILITY_CHOICES.find((c) => c.id === choice);
    if (!chosen) return;
    // A failed definition change leaves the definitions as they were.
    await setCustomFieldFlags(
      queryClient,
      definition,
      environment.id,
      chosen.hide,
      chosen.viewOption,
    ).catch(() => undefined);
  };

  // Moves a field one place up or down: every field gets its position as its rank.
  const move = async (index: number, by: -1 | 1) => {
    const next = fields.slice();
    const [moved] = next.splice(index, 1);
    next.splice(index + by, 0, moved);
    try {
      for (const [position, definition] of next.entries()) {
        if (definition.sort === position) continue;
        await editField(definition.id, {
          name: definition.name,
          type: definition.type,
          enterpriseId: enterpriseId ?? 0,
          relationEnvironmentId: definition.relationEnvironmentId,
          sort: position,
        });
      }
    } catch (failure) {
      failed(failure);
    }
    changed();
  };

  const askDelete = useDeleteField(environment.id);
  const remove = (definition: FieldDefinition) =>
    askDelete(definition, t("do_you_really_want_to_delete_the_field"));

  const edit = (definition?: FieldDefinition) =>
    enterpriseId !== null &&
    openDialog({
      id: "field-dialog",
      content: (
        <FieldDialog
          environmentId={environment.id}
          enterpriseId={enterpriseId}
          existing={definition}
        />
      ),
    });

  const toggleHiddenEmpty = async (hide: boolean) => {
    try {
      if (hide) {
        await hideEmptyFields(environment.id);
        notify.success(t("empty_fields_successfully_hidden"));
      } else if (hiddenEmpty.data?.flagId) {
        await showEmptyFields(hiddenEmpty.data.flagId);
        notify.success(t("empty_fields_successfully_activated"));
      }
    } catch (failure) {
      failed(failure);
    }
    void queryClient.invalidateQueries({ queryKey: fieldValueKeys.hiddenEmpty(environment.id) });
  };

  const toggleTaskColumn = async (definition: FieldDefinition, shown: boolean) => {
    try {
      await setTaskColumn(environment.id, definition.id, shown);
    } catch (failure) {
      failed(failure);
    }
    void queryClient.invalidateQueries({ queryKey: fieldValueKeys.taskColumns(environment.id) });
    void queryClient.invalidateQueries({ queryKey: cardScopeKeys.subtasks });
  };

  const nativeFields = field(field(environment, "fields"), "native_fields");
  const chosenColumns = new Set(taskColumns.data ?? []);

  return (
    <section className="fields-section" data-testid="fields-section">
      <h3>{t("environment_fields_text")}</h3>
      {fields.length === 0 && !definitions.isLoading && (
        <p className="muted">{t("no_custom_fields", "Nenhum campo personalizado.")}</p>
      )}
      <ul className="field-list">
        {fields.map((definition, index) => (
          <li
            key={definition.id}
            className="field-row custom"
            data-testid="field-row"
            data-field-name={definition.name}
          >
            <div className="field-row-text">
              <span
                className={
                  visibilityChoiceOf(definition) === "hide"
                    ? "field-row-name hidden"
                    : "field-row-name"
                }
              >
                {definition.name}
              </span>
              <small>{t(typeLabelKey(definition.type))}</small>
            </div>
            {canEdit && (
              <span className="field-row-order">
                <button
                  type="button"
                  className="icon-button"
                  disabled={index === 0}
                  aria-label={t("move_up", "Mover para cima")}
                  onClick={() => void move(index, -1)}
                >
                  ↑
                </button>
                <button
                  type="button"
                  className="icon-button"
                  disabled={index === fields.length - 1}
                  aria-label={t("move_down", "Mover para baixo")}
                  onClick={() => void move(index, 1)}
                >
                  ↓
                </button>
              </span>
            )}
            <select
              className="field-row-visibility"
              aria-label={`${t("field_visibility", "Visibilidade")}: ${definition.name}`}
              value={visibilityChoiceOf(definition)}
              disabled={!canEdit}
              onChange={(event) =>
                void setVisibility(definition, event.target.value as FieldVisibilityChoice)
              }
            >
              {FIELD_VISIBILITY_CHOICES.map((choice) => (
                <option key={choice.id} value={choice.id}>
                  {t(choice.labelKey)}
                </option>
              ))}
            </select>
            <Menu
              label={t("more_options")}
              actions={
                canEdit
                  ? [
                      { label: t("edit_field", "Editar campo"), onSelect: () => edit(definition) },
                      { label: t("delete_text"), danger: true, onSelect: () => remove(definition) },
                    ]
                  : []
              }
            />
          </li>
        ))}
      </ul>
      {canEdit && (
        <button
          type="button"
          className="button wide"
          data-testid="add-field"
          onClick={() => edit()}
        >
          + {t("add_field")}
        </button>
      )}
      <label className="only-members">
        <input
          type="checkbox"
          checked={hiddenEmpty.data?.hidden === true}
          disabled={!canEdit || hiddenEmpty.isLoading}
          onChange={(event) => void toggleHiddenEmpty(event.target.checked)}
          data-testid="hide-empty-fields"
        />
        {t("hide_empty_fields")}
      </label>
      {Array.isArray(nativeFields) && nativeFields.length > 0 && (
        <>
          <h3>{t("native_fields_title", "Campos padrão")}</h3>
          <ul className="field-list">
            {nativeFields.map((entry) => {
              const key = String(field(entry, "key") ?? "");
              const option = String(field(entry, "view_option") ?? "BOTH");
              return (
                <li key={key} className="field-row">
                  <div className="field-row-text">
                    <span className="field-row-name">{String(field(entry, "label") ?? key)}</span>
                  </div>
                  <select
                    className="field-row-visibility"
                    aria-label={`${t("field_visibility", "Visibilidade")}: ${String(field(entry, "label") ?? key)}`}
                    value={option}
                    disabled={!canManage}
                    onChange={(event) =>
                      void updateFieldVisibility(key, event.target.value).catch(failed)
                    }
                  >
                    {NATIVE_VISIBILITY_CHOICES.map((choice) => (
                      <option key={choice.value} value={choice.value}>
                        {t(choice.labelKey)}
                      </option>
                    ))}
                  </select>
                </li>
              );
            })}
          </ul>
        </>
      )}
      {fields.some((definition) => canonicalInputType(definition.type) !== "file") && (
        <>
          <h3>{t("subtask_columns_title", "Colunas das subtarefas")}</h3>
          <ul className="field-list">
            {fields
              .filter((definition) => canonicalInputType(definition.type) !== "file")
              .map((definition) => (
                <li key={definition.id} className="field-row">
                  <label className="field-row-check">
                    <input
                      type="checkbox"
                      checked={chosenColumns.has(definition.id)}
                      disabled={!canEdit}
                      onChange={(event) => void toggleTaskColumn(definition, event.target.checked)}
                    />
                    {definition.name}
                  </label>
                </li>
              ))}
          </ul>
        </>
      )}
    </section>
  );
}
