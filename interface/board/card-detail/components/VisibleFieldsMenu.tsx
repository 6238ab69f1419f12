// "Campos visíveis": a switch per field of the card (its own fields, then the environment's custom
// fields) that lets it into the detail or leaves it out, keeping whether the card face shows it;
// and "Adicionar campo" for the card's environment.
import { useQueryClient } from "@tanstack/react-query";
import { useRef, useState } from "react";
import { useTranslation } from "react-i18next";
import { useEnterpriseContext } from "../../../core/organisation/EnterpriseProvider";
import { useDialog } from "../../../core/shell/DialogProvider";
import { notify } from "../../../core/shell/toast";
import { useDismiss } from "../../../core/shell/useDismiss";
import { fieldVisibilityKey } from "../../../core/work/fieldVisibility";
import { useFieldDefinitions } from "../../../core/work/fields/CardFieldsPanel";
import { FieldDialog } from "../../../core/work/fields/FieldDialog";
import {
  customFieldKey,
  customFieldVisibility,
  DETAIL_NATIVE_FIELDS,
  nativeFieldVisibility,
  orderedDefinitions,
  shownInDetail,
  type NativeVisibility,
} from "../../../core/work/fields/fieldModel";
import { switchDetailVisibility } from "../../../core/work/fields/visibilityChanges";
import type { Environment } from "../../../core/work/types";
import type { DetailCard } from "../api/types";
import { useDetailFieldLists } from "./detailFieldLists";

interface SwitchRow {
  key: string;
  label: string;
  visibility: NativeVisibility;
}

function VisibilitySwitch({
  row,
  busy,
  onToggle,
}: {
  row: SwitchRow;
  busy: boolean;
  onToggle: () => void;
}) {
  const on = shownInDetail(row.visibility);
  return (
    <li className="visible-fields-row">
      <span className="visible-fields-name" title={row.label}>
        {row.label}
      </span>
      <button
        type="button"
        role="switch"
        aria-checked={on}
        aria-label={row.label}
        className={`switch${on ? " on" : ""}`}
        disabled={busy}
        onClick={onToggle}
        data-testid={`visible-field-${row.key}`}
      >
        <span className="switch-knob" />
      </button>
    </li>
  );
}

export function VisibleFieldsMenu({
  card,
  environment,
}: {
  card: DetailCard;
  environment: Environment;
}) {
  const { t } = useTranslation();
  const queryClient = useQueryClient();
  const { openDialog } = useDialog();
  const { enterprise } = useEnterpriseContext();
  const [open, setOpen] = useState(false);
  const [pending, setPending] = useState<ReadonlySet<string>>(new Set());
  const anchor = useRef<HTMLDivElement>(null);
  useDismiss(open, anchor, setOpen);
  const lists = useDetailFieldLists(card);
  const fetched = useFieldDefinitions(environment.id, lists.definitions);
  const definitions = orderedDefinitions(lists.definitions ?? fetched.data);

  const native: SwitchRow[] = DETAIL_NATIVE_FIELDS.map((entry) => ({
    key: fieldVisibilityKey(entry.slug),
    label: t(entry.labelKey),
    visibility: nativeFieldVisibility(environment, entry.slug),
  }));
  const custom: SwitchRow[] = definitions.map((definition) => ({
    key: customFieldKey(definition.id),
    label: definition.name,
    visibility: customFieldVisibility(definition.id, environment),
  }));

  // One request per field at a time, so a refusal cannot put back a later choice.
  const toggle = (row: SwitchRow) => {
    if (pending.has(row.key)) return;
    setPending((keys) => new Set(keys).add(row.key));
    void switchDetailVisibility(queryClient, environment, row.key, row.visibility)
      .catch(() => notify.error(t("field_visibility_refused")))
      .finally(() =>
        setPending((keys) => {
          const next = new Set(keys);
          next.delete(row.key);
          return next;
        }),
      );
  };

  const switches = (rows: SwitchRow[]) => (
    <ul>
      {rows.map((row) => (
        <VisibilitySwitch
          key={row.key}
          row={row}
          busy={pending.has(row.key)}
          onToggle={() => toggle(row)}
        />
      ))}
    </ul>
  );

  const addField = () => {
    if (!enterprise) return;
    setOpen(false);
    openDialog({
      id: "field-dialog",
      content: <FieldDialog environmentId={environment.id} enterpriseId={enterprise.id} />,
    });
  };

  return (
    <div className="visible-fields" ref={anchor}>
      <button
        type="button"
        className="visible-fields-button"
        aria-haspopup="dialog"
        aria-expanded={open}
        onClick={() => setOpen(!open)}
        data-testid="visible-fields-button"
      >
        <svg viewBox="0 0 24 24" width="15" height="15" aria-hidden="true">
          <path
            d="M2 12c1-2.5 5-7 10-7s9 4.5 10 7c-1 2.5-5 7-10 7S3 14.5 2 12z"
            fill="none"
            stroke="currentColor"
            strokeWidth="1.8"
          />
          <circle cx="12" cy="12" r="2.6" fill="none" stroke="currentColor" strokeWidth="1.8" />
        </svg>
        {t("visible_fields")}
      </button>
      {open && (
        <div
          className="visible-fields-popover"
          role="dialog"
          aria-label={t("visible_fields")}
          data-testid="visible-fields"
        >
          <h4>{t("visible_fields")}</h4>
          {switches(native)}
          {custom.length > 0 && (
            <>
              <h5>{t("custom_fields")}</h5>
              {switches(custom)}
            </>
          )}
          {enterprise && (
            <button
              type="button"
              className="visible-fields-add"
              onClick={addField}
              data-testid="visible-fields-add"
            >
              + {t("add_field")}
            </button>
          )}
        </div>
      )}
    </div>
  );
}
