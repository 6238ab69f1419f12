// "Adicionar campo" and its edit form ("Editar campo"), opened from the settings panel and from
// the card detail: name, type, options with colours (select) and the target environment
// (relation). Creating sends the whole field; editing changes name, type and target, then
// creates, renames and removes options one by one.
import "./fields.css";
import { useQuery, useQueryClient } from "@tanstack/react-query";
import { useState } from "react";
import { useTranslation } from "react-i18next";
import { isServiceError } from "../../api/errors";
import { cardDestinationKeys } from "../../query/keys";
import { useDialog } from "../../shell/DialogProvider";
import { notify } from "../../shell/toast";
import { fetchEnvironmentsByPermission } from "../cards/destinations";
import { PALETTE } from "../palette";
import { addOption, createField, deleteOption, editField, editOption } from "./definitionRequests";
import { refetchAfterFieldChange } from "./fieldCaches";
import { FIELD_TYPES, randomPaletteColour, type FieldDefinition } from "./fieldModel";

interface OptionRow {
  key: string;
  id: number | null;
  content: string;
  color: string;
  /** The option as stored, to tell what changed. */
  stored: { content: string; color: string } | null;
}

let rowCounter = 0;
const newRow = (): OptionRow => ({
  key: `new-${++rowCounter}`,
  id: null,
  content: "",
  color: randomPaletteColour(PALETTE),
  stored: null,
});

export function FieldDialog({
  environmentId,
  enterpriseId,
  existing,
  typeLocked = false,
}: {
  environmentId: number;
  enterpriseId: number;
  existing?: FieldDefinition;
  /** The card detail edits a field's name and relation target, never its type. */
  typeLocked?: boolean;
}) {
  const { t } = useTranslation();
  const { closeDialog } = useDialog();
  const queryClient = useQueryClient();
  // The environments a relation may point at: those the user sees.
  const targets = useQuery({
    queryKey: cardDestinationKeys.byPermission("view"),
    queryFn: () => fetchEnvironmentsByPermission("view"),
  });
  const [name, setName] = useState(existing?.name ?? "");
  const [type, setType] = useState(existing?.type ?? "");
  const [target, setTarget] = useState<number | null>(existing?.relationEnvironmentId ?? null);
  const [rows, setRows] = useState<OptionRow[]>(() =>
    existing
      ? existing.options.map((o) => ({
          key: `option-${o.id}`,
          id: o.id,
          content: o.content,
          color: o.color,
          stored: { content: o.content, color: o.color },
        }))
      : [newRow()],
  );
  const [removedOptions, setRemovedOptions] = useState<number[]>([]);
  const [error, setError] = useState<string | null>(null);
  const [saving, setSaving] = useState(false);

  const validate = (): string | null => {
    if (name.trim() === "") return t("field_name_required", "Informe o nome do campo.");
    if (type === "") return t("select_a_type_for_the_field");
    if (type === "relation" && target === null) return t("select_an_environment");
    if (type === "select" && rows.some((row) => row.content.trim() === ""))
      return t("all_options_must_have_values");
    return null;
  };

  const saveNew = async () => {
    await createField({
      name: name.trim(),
      type,
      enterpriseId,
      environmentId,
      relationEnvironmentId: target,
      options:
        type === "select"
          ? rows.map((row) => ({ content: row.content.trim(), color: row.color }))
          : [],
    });
  };

  const saveChanges = async (field: FieldDefinition) => {
    await editField(field.id, {
      name: name.trim(),
      type,
      enterpriseId,
      relationEnvironmentId: target,
    });
    if (type !== "select") return;
    let optionsChanged = false;
    for (const row of rows) {
      const content = row.content.trim();
      if (row.id === null) {
        await addOption(field.id, content, row.color);
        optionsChanged = true;
      } else if (row.stored && (row.stored.content !== content || row.stored.color !== row.color)) {
        await editOption(row.id, content, row.stored.color !== row.color ? row.color : undefined);
      }
    }
    for (const id of removedOptions) await deleteOption(id);
    if (optionsChanged) notify.success(t("option_created_successfully"));
    if (removedOptions.length > 0) notify.success(t("option_removed_successfully"));
  };

  const submit = async () => {
    const problem = validate();
    setError(problem);
    if (problem) return;
    setSaving(true);
    try {
      if (existing) {
        await saveChanges(existing);
        notify.success(t("field_changed_successfully"));
      } else {
        await saveNew();
        notify.success(t("field_created_successfully", "Campo criado com sucesso!"));
      }
      closeDialog();
    } catch (failure) {
      if (!existing) notify.error(t("unable_to_create_fields"));
      else
        notify.error(isServiceError(failure) ? failure.message : t("an_unexpected_error_occurred"));
    } finally {
      setSaving(false);
      refetchAfterFieldChange(queryClient, environmentId);
    }
  };

  const setRow = (key: string, change: Partial<OptionRow>) => {
    setError(null);
    setRows((current) => current.map((row) => (row.key === key ? { ...row, ...change } : row)));
  };

  return (
    <form
      className="field-dialog"
      data-testid="field-dialog"
      onSubmit={(event) => {
        event.preventDefault();
        void submit();
      }}
    >
      <h2>{existing ? t("edit_field", "Editar campo") : t("add_field")}</h2>
      <label className="field">
        {t("field_name_label", "Nome do campo")}
        <input
          type="text"
          autoFocus
          value={name}
          maxLength={255}
          placeholder={t("field_name_placeholder", "Digite o nome do campo...")}
          onChange={(event) => {
            setError(null);
            setName(event.target.value);
          }}
        />
      </label>
      <label className="field">
        {t("field_type_label", "Tipo do campo")}
        <select
          value={type}
          disabled={typeLocked && existing !== undefined}
          onChange={(event) => setType(event.target.value)}
        >
          <option value="" disabled>
            {t("field_type_placeholder", "Selecione um tipo de campo")}
          </option>
          {FIELD_TYPES.map((choice) => (
            <option key={choice.type} value={choice.type}>
              {t(choice.labelKey)}
            </option>
          ))}
        </select>
      </label>
      {type === "select" && (
        <fieldset className="field-options">
          <legend>{t("options_text", "Opções")}</legend>
          {rows.map((row, index) => (
            <div key={row.key} className="field-option-row">
              <input
                type="color"
                value={row.color.length === 7 ? row.color : "#000000"}
                aria-label={t("option_colour", "Cor da opção")}
                onChange={(event) => setRow(row.key, { color: event.target.value })}
              />
              <input
                type="text"
                value={row.content}
                placeholder={t("option_placeholder", "Opção {{number}}", { number: index + 1 })}
                aria-label={t("option_placeholder", "Opção {{number}}", { number: index + 1 })}
                onChange={(event) => setRow(row.key, { content: event.target.value })}
              />
              <button
                type="button"
                className="icon-button"
                aria-label={t("remove_option", "Remover opção")}
                onClick={() => {
                  setRows((current) => current.filter((r) => r.key !== row.key));
                  if (row.id !== null)
                    setRemovedOptions((current) => [...current, row.id as number]);
                }}
              >
                ×
              </button>
            </div>
          ))}
          <button
            type="button"
            className="button small"
            onClick={() => setRows((r) => [...r, newRow()])}
          >
            + {t("add_option", "Adicionar Opção")}
          </button>
        </fieldset>
      )}
      {type === "relation" && (
        <label className="field">
          {t("relation_environment_label", "Ambiente relacionado")}
          <select
            value={target ?? ""}
            onChange={(event) =>
              setTarget(event.target.value === "" ? null : Number(event.target.value))
            }
          >
            <option value="">
              {t("select_environment_placeholder", "Selecione o ambiente...")}
            </option>
            {(targets.data ?? []).map((e) => (
              <option key={e.id} value={e.id}>
                {e.name}
              </option>
            ))}
          </select>
        </label>
      )}
      {error && (
        <p className="field-error" role="alert">
          {error}
        </p>
      )}
      <div className="dialog-actions">
        <button type="button" className="button" onClick={() => closeDialog()}>
          {t("cancel_text")}
        </button>
        <button type="submit" className="button primary" disabled={saving}>
          {saving ? t("saving_text", "Salvando...") : t("save_text")}
        </button>
      </div>
    </form>
  );
}
