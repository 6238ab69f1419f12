// The "Campos personalizados" section of a card: rows given by the caller (the detail's e-mail and
// phone) followed by the environment's custom fields, each with the editor of its type, in the
// environment's order. A field shows when the environment's visibility lets it into the detail;
// while the environment hides empty fields, a field without a value is left out until it has
// one. At most six rows show until "Ver mais" is pressed. In the detail each custom field has a
// menu: edit, delete, and hide on or show on the card face.
import "./fields.css";
import { useQuery, useQueryClient } from "@tanstack/react-query";
import { useEffect, useState, type ReactNode } from "react";
import { useTranslation } from "react-i18next";
import { isServiceError } from "../../api/errors";
import { useEnterpriseContext } from "../../organisation/EnterpriseProvider";
import { fieldDefinitionKeys, fieldValueKeys } from "../../query/keys";
import { useDialog } from "../../shell/DialogProvider";
import { Menu, type MenuAction } from "../../shell/Menu";
import { notify } from "../../shell/toast";
import { readId } from "../values";
import { useDeleteField } from "./FieldDeleteDialog";
import { FieldDialog } from "./FieldDialog";
import {
  DateValueEditor,
  SelectValueEditor,
  TextValueEditor,
  type EditorProps,
} from "./FieldEditors";
import {
  canonicalInputType,
  customFieldVisibility,
  hasValue,
  NO_VALUE,
  orderedDefinitions,
  readFieldValue,
  sectionRows,
  SECTION_ROW_LIMIT,
  shortFieldName,
  type FieldDefinition,
  type FieldValue,
  type PanelRow,
} from "./fieldModel";
import { fetchCardFieldValues, fetchFieldDefinitions, fetchHiddenEmpty } from "./fieldRequests";
import { FileValueEditor, readFieldFile, type FieldFile } from "./FileValueEditor";
import { RelationValueEditor } from "./RelationValueEditor";
import { useFieldSave, type FieldCard } from "./useFieldSave";
import { setCustomFieldFlags } from "./visibilityChanges";

const DEFINITIONS_STALE_MS = 60_000;

/** A row of the section that is not a custom field (the detail's e-mail and phone). */
export interface LeadingRow {
  key: string;
  label: string;
  filled: boolean;
  editor: ReactNode;
}

export interface CardFieldsPanelProps {
  card: FieldCard;
  /** The card's environment; a card without one has only the given rows. */
  environmentId: number | null;
  /** The environment record, for its field visibility. */
  environment?: unknown;
  /** The detail's `environment_inputs`, `content_inputs` and `files` when it carried them. */
  definitions?: unknown[];
  contentInputs?: unknown[];
  files?: unknown[];
  canEdit: boolean;
  onOpenRelated?: (cardId: number) => void;
  /** Rows shown first, already let into the detail by their own visibility. */
  leadingRows?: LeadingRow[];
  /** Each custom field gets its menu (edit, delete, hide or show on the card). */
  withFieldMenu?: boolean;
  rowLimit?: number;
}

/** The environment's field definitions (detail panel: fresh for 60 s, not on focus). */
export function useFieldDefinitions(environmentId: number | null, given?: unknown[]) {
  return useQuery({
    queryKey: fieldDefinitionKeys.of(environmentId ?? 0),
    queryFn: ({ signal }) => fetchFieldDefinitions(environmentId ?? 0, signal),
    staleTime: DEFINITIONS_STALE_MS,
    refetchOnReconnect: false,
    enabled: given === undefined && environmentId !== null,
  });
}

/** Whether the environment hides empty fields (none without an environment). */
export function useHiddenEmpty(environmentId: number | null) {
  return useQuery({
    queryKey: fieldValueKeys.hiddenEmpty(environmentId ?? 0),
    queryFn: ({ signal }) => fetchHiddenEmpty(environmentId ?? 0, signal),
    enabled: environmentId !== null,
  });
}

function HiddenOnCardMark() {
  const { t } = useTranslation();
  const text = t("hidden_on_card");
  return (
    <span className="card-field-mark" title={text} aria-label={text} role="img">
      <svg viewBox="0 0 24 24" width="14" height="14" aria-hidden="true">
        <path
          d="M3 3l18 18M10.6 10.6a2 2 0 0 0 2.8 2.8M9.9 5.1A9.8 9.8 0 0 1 12 5c5 0 9 4.5 10 7-.4 1-1.2 2.3-2.3 3.5M6.6 6.6C4.6 7.9 3.2 9.8 2 12c1 2.5 5 7 10 7 1.6 0 3.1-.5 4.4-1.2"
          fill="none"
          stroke="currentColor"
          strokeWidth="1.8"
          strokeLinecap="round"
        />
      </svg>
    </span>
  );
}

/** The menu of a custom field in the detail. */
function useFieldMenu(environmentId: number | null, canEdit: boolean) {
  const { t } = useTranslation();
  const queryClient = useQueryClient();
  const { openDialog } = useDialog();
  const { enterprise } = useEnterpriseContext();
  const askDelete = useDeleteField(environmentId);
  return (definition: FieldDefinition): MenuAction[] => {
    if (!canEdit || environmentId === null) return [];
    const hidden = definition.hide === 1;
    const actions: MenuAction[] = [];
    if (enterprise)
      actions.push({
        label: t("edit_field"),
        onSelect: () =>
          openDialog({
            id: "field-dialog",
            content: (
              <FieldDialog
                environmentId={environmentId}
                enterpriseId={enterprise.id}
                existing={definition}
                typeLocked
              />
            ),
          }),
      });
    actions.push(
      {
        label: t(hidden ? "show_field" : "hide_field"),
        onSelect: () =>
          void setCustomFieldFlags(
            queryClient,
            definition,
            environmentId,
            hidden ? 0 : 1,
            "ONLY_DETAIL",
          ).catch((failure: unknown) =>
            notify.error(
              isServiceError(failure) ? failure.message : t("an_unexpected_error_occurred"),
            ),
          ),
      },
      {
        label: t("delete_field_action"),
        danger: true,
        onSelect: () => askDelete(definition, t("delete_field_question")),
      },
    );
    return actions;
  };
}

interface SectionEntry extends PanelRow {
  key: string;
  node: ReactNode;
}

export function CardFieldsPanel({
  card,
  environmentId,
  environment,
  definitions,
  contentInputs,
  files,
  canEdit,
  onOpenRelated,
  leadingRows = [],
  withFieldMenu = false,
  rowLimit = SECTION_ROW_LIMIT,
}: CardFieldsPanelProps) {
  const { t } = useTranslation();
  const fetchedDefinitions = useFieldDefinitions(environmentId, definitions);
  const fetchedValues = useQuery({
    queryKey: fieldValueKeys.ofCard(card.id),
    queryFn: ({ signal }) => fetchCardFieldValues(card.id, signal),
    enabled: contentInputs === undefined,
  });
  const hiddenEmpty = useHiddenEmpty(environmentId);
  const { save, refresh } = useFieldSave(card);
  const menuOf = useFieldMenu(environmentId, canEdit && withFieldMenu);
  const [expanded, setExpanded] = useState(false);
  useEffect(() => setExpanded(false), [card.id]);

  const list = orderedDefinitions(definitions ?? fetchedDefinitions.data);
  const values = new Map<number, FieldValue>();
  for (const record of contentInputs ?? fetchedValues.data?.content ?? []) {
    const inputId = readId((record as Record<string, unknown>)?.input_card_id);
    if (inputId !== null) values.set(inputId, readFieldValue(record));
  }
  const filesByField = new Map<number, FieldFile[]>();
  for (const record of files ?? fetchedValues.data?.files ?? []) {
    const file = readFieldFile(record);
    if (file) filesByField.set(file.inputId, [...(filesByField.get(file.inputId) ?? []), file]);
  }

  const editor = (definition: FieldDefinition) => {
    const value = values.get(definition.id) ?? NO_VALUE;
    const props: EditorProps = {
      definition,
      value,
      canEdit,
      onSave: (next) => save(definition, next, value),
    };
    switch (canonicalInputType(definition.type)) {
      case "date":
      case "datetime-local":
        return <DateValueEditor {...props} />;
      case "select":
        return <SelectValueEditor {...props} />;
      case "relation":
        return <RelationValueEditor {...props} onOpenRelated={onOpenRelated} />;
      case "file":
        return (
          <FileValueEditor
            card={card}
            definition={definition}
            value={value}
            files={filesByField.get(definition.id) ?? []}
            canEdit={canEdit}
            onChanged={refresh}
          />
        );
      default:
        return <TextValueEditor {...props} />;
    }
  };

  const entries: SectionEntry[] = [
    ...leadingRows.map((row) => ({
      key: row.key,
      visibility: "BOTH" as const,
      filled: row.filled,
      hidesWhenEmpty: true,
      node: (
        <div key={row.key} className="card-field" data-testid={`field-${row.key}`}>
          <dt title={row.label}>{shortFieldName(row.label)}</dt>
          <dd>{row.editor}</dd>
        </div>
      ),
    })),
    ...list.map((definition) => {
      const actions = menuOf(definition);
      return {
        key: `input-${definition.id}`,
        visibility: customFieldVisibility(definition.id, environment),
        filled: hasValue(
          definition.type,
          values.get(definition.id) ?? NO_VALUE,
          filesByField.get(definition.id)?.length ?? 0,
        ),
        hidesWhenEmpty: true,
        node: (
          <div
            key={definition.id}
            className={`card-field${actions.length > 0 ? " with-menu" : ""}${
              canonicalInputType(definition.type) === "file" ? " files" : ""
            }`}
            data-testid={`card-field-${definition.id}`}
            data-field-name={definition.name}
          >
            <dt title={definition.name}>
              <span className="card-field-name">{shortFieldName(definition.name)}</span>
              {definition.hide === 1 && <HiddenOnCardMark />}
            </dt>
            <dd>{editor(definition)}</dd>
            {actions.length > 0 && (
              <Menu label={`${t("more_options")}: ${definition.name}`} actions={actions} />
            )}
          </div>
        ),
      };
    }),
  ];
  const hideEmpty = hiddenEmpty.data?.hidden === true;
  const collapsed = sectionRows(entries, hideEmpty, false, rowLimit);
  const shown = expanded ? sectionRows(entries, hideEmpty, true).shown : collapsed.shown;

  if (shown.length === 0 && (list.length > 0 || leadingRows.length > 0)) return null;
  return (
    <section className="card-fields" aria-label={t("custom_fields")} data-testid="card-fields">
      <h4 className="card-fields-title">{t("custom_fields")}</h4>
      {shown.length === 0 && <p className="field-empty">{t("no_custom_fields")}</p>}
      <dl>{shown.map((entry) => entry.node)}</dl>
      {collapsed.more > 0 && (
        <button
          type="button"
          className="card-fields-more"
          aria-expanded={expanded}
          onClick={() => setExpanded(!expanded)}
          data-testid="card-fields-more"
        >
          {expanded ? t("view_less") : t("view_more_hidden", { hidden: collapsed.more })}
        </button>
      )}
    </section>
  );
}
