// The custom fields of one card, each with the editor of its type, in the environment's order.
// A field shows when the environment's visibility lets it into the detail; while the environment
// hides empty fields, a field without a value is left out until it has one.
import "./fields.css";
import { useQuery } from "@tanstack/react-query";
import { useTranslation } from "react-i18next";
import { fieldDefinitionKeys, fieldValueKeys } from "../../query/keys";
import { readId } from "../values";
import {
  DateValueEditor,
  SelectValueEditor,
  TextValueEditor,
  type EditorProps,
} from "./FieldEditors";
import {
  canonicalInputType,
  fieldShownIn,
  hasValue,
  NO_VALUE,
  orderedDefinitions,
  readFieldValue,
  shortFieldName,
  type FieldDefinition,
  type FieldValue,
} from "./fieldModel";
import { fetchCardFieldValues, fetchFieldDefinitions, fetchHiddenEmpty } from "./fieldRequests";
import { FileValueEditor, readFieldFile, type FieldFile } from "./FileValueEditor";
import { RelationValueEditor } from "./RelationValueEditor";
import { useFieldSave, type FieldCard } from "./useFieldSave";

const DEFINITIONS_STALE_MS = 60_000;

export interface CardFieldsPanelProps {
  card: FieldCard;
  environmentId: number;
  /** The environment record, for its field visibility. */
  environment?: unknown;
  /** The detail's `environment_inputs`, `content_inputs` and `files` when it carried them. */
  definitions?: unknown[];
  contentInputs?: unknown[];
  files?: unknown[];
  canEdit: boolean;
  onOpenRelated?: (cardId: number) => void;
}

/** The environment's field definitions (detail panel: fresh for 60 s, not on focus). */
export function useFieldDefinitions(environmentId: number, given?: unknown[]) {
  return useQuery({
    queryKey: fieldDefinitionKeys.of(environmentId),
    queryFn: ({ signal }) => fetchFieldDefinitions(environmentId, signal),
    staleTime: DEFINITIONS_STALE_MS,
    refetchOnReconnect: false,
    enabled: given === undefined,
  });
}

export function useHiddenEmpty(environmentId: number) {
  return useQuery({
    queryKey: fieldValueKeys.hiddenEmpty(environmentId),
    queryFn: ({ signal }) => fetchHiddenEmpty(environmentId, signal),
  });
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

  const list = orderedDefinitions(definitions ?? fetchedDefinitions.data).filter((definition) =>
    fieldShownIn("detail", definition, environment),
  );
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
  const hideEmpty = hiddenEmpty.data?.hidden === true;
  const shown = list.filter(
    (definition) =>
      !hideEmpty ||
      hasValue(
        definition.type,
        values.get(definition.id) ?? NO_VALUE,
        filesByField.get(definition.id)?.length ?? 0,
      ),
  );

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

  return (
    <section className="card-fields" aria-label={t("custom_fields", "Campos personalizados")}>
      {shown.length === 0 && list.length === 0 && (
        <p className="field-empty">{t("no_custom_fields", "Nenhum campo personalizado.")}</p>
      )}
      <dl>
        {shown.map((definition) => (
          <div
            key={definition.id}
            className="card-field"
            data-testid={`card-field-${definition.id}`}
            data-field-name={definition.name}
          >
            <dt title={definition.name}>{shortFieldName(definition.name)}</dt>
            <dd>{editor(definition)}</dd>
          </div>
        ))}
      </dl>
    </section>
  );
}
