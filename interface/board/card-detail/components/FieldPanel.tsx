// The field panel at the right of the overview: one row component per field, so further fields
// join as rows. Every row follows where the environment shows its field ("Campos visíveis"), and
// while the environment hides empty fields the empty contacts and priority are left out. Every
// change goes through the card operations.
import { useQuery, useQueryClient } from "@tanstack/react-query";
import { useEffect, useRef, useState, type ReactNode } from "react";
import { useTranslation } from "react-i18next";
import { formatAs } from "../../../core/i18n/dates";
import { useEnterpriseContext } from "../../../core/organisation/EnterpriseProvider";
import { useEnterpriseUsers } from "../../../core/organisation/useMembers";
import { boardKeys, columnPageKeys } from "../../../core/query/keys";
import { notify } from "../../../core/shell/toast";
import { useDismiss } from "../../../core/shell/useDismiss";
import { cardLabels, responsibleUserId } from "../../../core/work/cards";
import { refreshCardDetails } from "../../../core/work/cards/copies";
import { moveCardToEnvironment } from "../../../core/work/cards/requests";
import { useCardActions } from "../../../core/work/cards/useCardActions";
import {
  CardFieldsPanel,
  useHiddenEmpty,
  type LeadingRow,
} from "../../../core/work/fields/CardFieldsPanel";
import {
  nativeFieldVisibility,
  panelShowsRow,
  shownInDetail,
  type DetailFieldSlug,
} from "../../../core/work/fields/fieldModel";
import { EmptyText } from "../../../core/work/fields/FieldEditors";
import { useFieldEnvironment } from "../../../core/work/fields/useFieldEnvironment";
import { normalisePriority, PRIORITIES } from "../../../core/work/priority";
import type { Environment } from "../../../core/work/types";
import { containsFolded, readId } from "../../../core/work/values";
import { cardDetailFeatureKeys } from "../api/keys";
import { fetchColumns, fetchLabels } from "../api/requests";
import type { DetailCard } from "../api/types";
import { useDetailSaves } from "../hooks/useDetailSaves";
import { useLabelActions } from "../hooks/useLabelActions";
import { dueDateReading, maskPhone, whatsappAddress } from "../logic/fields";
import { placementOf, useDetailFieldLists } from "./detailFieldLists";
import { VisibleFieldsMenu } from "./VisibleFieldsMenu";

const LABELS_STALE_MS = 5 * 60_000;

export interface FieldPanelProps {
  card: DetailCard;
  canEdit: boolean;
  environmentId: number | null;
}

export interface FieldRowProps extends FieldPanelProps {
  /** The environment record the card's fields are shown by, when known. */
  environment: Environment | null;
  /** Whether the environment lets one of the card's own fields into the detail. */
  shows: (slug: DetailFieldSlug) => boolean;
  hideEmpty: boolean;
}

export function FieldRow({
  label,
  children,
  testId,
}: {
  label: string;
  children: ReactNode;
  testId?: string;
}) {
  return (
    <div className="field-row" data-testid={testId}>
      <span className="field-label" title={label}>
        {label}
      </span>
      <div className="field-value">{children}</div>
    </div>
  );
}

/** A contact saved when it loses focus. */
function ContactEditor({
  card,
  canEdit,
  name,
  label,
  placeholder,
  format = (text) => text,
  trailing,
}: FieldPanelProps & {
  name: "email" | "phone";
  label: string;
  placeholder: string;
  format?: (text: string) => string;
  trailing?: (value: string) => ReactNode;
}) {
  const saves = useDetailSaves();
  const stored = typeof card[name] === "string" ? (card[name] as string) : "";
  const [value, setValue] = useState(format(stored));
  useEffect(() => setValue(format(stored)), [card.id, stored, format]);
  return (
    <>
      <input
        className="field-input"
        value={value}
        placeholder={placeholder}
        aria-label={label}
        readOnly={!canEdit}
        onChange={(e) => setValue(format(e.target.value))}
        onBlur={() => {
          const next = value.trim() === "" ? null : value.trim();
          if (canEdit && next !== (stored === "" ? null : stored))
            void saves.save(card, { [name]: next });
        }}
      />
      {trailing?.(value)}
    </>
  );
}

function filledText(value: unknown): boolean {
  return typeof value === "string" && value.trim() !== "";
}

/** The e-mail and phone rows of the "Campos personalizados" section, when the detail shows them. */
function useContactRows(props: FieldRowProps): LeadingRow[] {
  const { t } = useTranslation();
  const rows: LeadingRow[] = [];
  if (props.shows("email"))
    rows.push({
      key: "email",
      label: t("email_text"),
      filled: filledText(props.card.email),
      editor: (
        <ContactEditor
          {...props}
          name="email"
          label={t("email_text")}
          placeholder={t("empty_text")}
        />
      ),
    });
  if (props.shows("phone"))
    rows.push({
      key: "phone",
      label: t("phone_text"),
      filled: filledText(props.card.phone),
      editor: (
        <ContactEditor
          {...props}
          name="phone"
          label={t("phone_text")}
          placeholder="(00) 00000-0000"
          format={maskPhone}
          trailing={(value) => {
            const address = whatsappAddress(value);
            return address ? (
              <a className="field-whatsapp" href={address} target="_blank" rel="noreferrer">
                WhatsApp
              </a>
            ) : null;
          }}
        />
      ),
    });
  return rows;
}

export function PriorityRow({ card, canEdit, shows, hideEmpty }: FieldRowProps) {
  const { t } = useTranslation();
  const actions = useCardActions();
  const current = normalisePriority(card.priority);
  const shown = panelShowsRow(
    {
      visibility: shows("priority") ? "BOTH" : "NONE",
      filled: current !== null,
      hidesWhenEmpty: true,
    },
    hideEmpty,
  );
  if (!shown) return null;
  return (
    <FieldRow label={t("priority_text")} testId="field-priority">
      <div className="field-chips">
        {PRIORITIES.map((p) => (
          <button
            key={p.value}
            type="button"
            disabled={!canEdit}
            className={`chip${current === p.value ? " on" : ""}`}
            style={
              current === p.value
                ? { background: p.colour, borderColor: p.colour }
                : { borderColor: p.colour }
            }
            onClick={() => void actions.setPriority(card, p.value)}
          >
            {t(p.labelKey)}
          </button>
        ))}
        {current && canEdit && (
          <button
            type="button"
            className="chip clear"
            onClick={() => void actions.setPriority(card, null)}
          >
            ✕
          </button>
        )}
      </div>
    </FieldRow>
  );
}

export function DueDateRow({ card, canEdit, shows }: FieldRowProps) {
  const { t } = useTranslation();
  const actions = useCardActions();
  if (!shows("date")) return null;
  const reading = dueDateReading(card.due_date ?? card.date ?? null, new Date());
  const shown = reading
    ? reading.kind === "today"
      ? t("today")
      : reading.kind === "tomorrow"
        ? t("tomorrow")
        : reading.kind === "yesterday"
          ? t("yesterday")
          : reading.text
    : canEdit
      ? t("set_deadline_text")
      : null;
  return (
    <FieldRow label={t("due_date_text")} testId="field-due-date">
      {/* Without the right to set it, an empty date reads as empty rather than inviting to. */}
      {shown === null ? (
        <EmptyText />
      ) : (
        <label className={`field-date${reading ? "" : " empty"}`}>
          <span>{shown}</span>
          <input
            type="date"
            disabled={!canEdit}
            value={(card.due_date ?? "").slice(0, 10)}
            onChange={(e) => {
              const [y, m, d] = e.target.value.split("-").map(Number);
              if (y && m && d) void actions.setDueDate(card, new Date(y, m - 1, d));
            }}
            aria-label={t("due_date_text")}
          />
        </label>
      )}
      {reading && canEdit && (
        <button
          type="button"
          className="chip clear"
          onClick={() => void actions.setDueDate(card, null)}
        >
          ✕
        </button>
      )}
    </FieldRow>
  );
}

function Picker({
  open,
  setOpen,
  button,
  children,
}: {
  open: boolean;
  setOpen: (open: boolean) => void;
  button: ReactNode;
  children: ReactNode;
}) {
  const box = useRef<HTMLDivElement>(null);
  useDismiss(open, box, setOpen);
  return (
    <div className="field-picker" ref={box}>
      {button}
      {open && <div className="field-popover">{children}</div>}
    </div>
  );
}

export function LabelsRow({ card, canEdit, environmentId, shows }: FieldRowProps) {
  const { t } = useTranslation();
  const [open, setOpen] = useState(false);
  const [text, setText] = useState("");
  const actions = useLabelActions(card, environmentId);
  const labels = useQuery({
    queryKey: cardDetailFeatureKeys.labels(environmentId ?? 0),
    queryFn: ({ signal }) => fetchLabels(environmentId ?? 0, signal),
    enabled: environmentId !== null && open,
    staleTime: LABELS_STALE_MS,
    refetchOnMount: false,
  });
  if (!shows("tags")) return null;
  const on = cardLabels(card);
  const matching = (labels.data ?? []).filter((l) => containsFolded(l.name, text.trim()));
  const exact = (labels.data ?? []).some(
    (l) => l.name.trim().toLowerCase() === text.trim().toLowerCase(),
  );
  return (
    <FieldRow label={t("labels_text")} testId="field-labels">
      <div className="field-chips">
        {on.length === 0 && !canEdit && <EmptyText />}
        {on.map((l) => (
          <span key={l.labelId} className="label-chip" style={{ background: l.color ?? "#757575" }}>
            {l.name}
            {canEdit && l.associationId !== null && l.associationId > 0 && (
              <button
                type="button"
                aria-label={`${t("remove_text")} ${l.name}`}
                onClick={() => void actions.switchOff(l.associationId ?? 0, l.labelId)}
              >
                ✕
              </button>
            )}
          </span>
        ))}
        {canEdit && (
          <Picker
            open={open}
            setOpen={setOpen}
            button={
              <button
                type="button"
                className="chip"
                onClick={() => setOpen(!open)}
                data-testid="labels-picker"
              >
                + {t("labels_text")}
              </button>
            }
          >
            <input
              className="field-input"
              autoFocus
              value={text}
              placeholder={t("search_or_create_label")}
              onChange={(e) => setText(e.target.value)}
              data-testid="labels-search"
            />
            <ul className="picker-list">
              {matching.map((label) => {
                const active = on.find((l) => l.labelId === label.id);
                return (
                  <li key={label.id}>
                    <button
                      type="button"
                      onClick={() =>
                        void (active
                          ? active.associationId && active.associationId > 0
                            ? actions.switchOff(active.associationId, label.id)
                            : undefined
                          : actions.switchOn(label))
                      }
                    >
                      <span className="dot" style={{ background: label.color }} />
                      {label.name}
                      {active && <span className="check">✓</span>}
                    </button>
                  </li>
                );
              })}
            </ul>
            {text.trim() !== "" && !exact && (
              <button
                type="button"
                className="picker-create"
                data-testid="labels-create"
                onClick={() => {
                  void actions.createAndSwitchOn(text.trim());
                  setText("");
                  setOpen(false);
                }}
              >
                + {t("create_label_named", { name: text.trim() })}
              </button>
            )}
          </Picker>
        )}
      </div>
    </FieldRow>
  );
}

export function ResponsibleRow({ card, canEdit, shows }: FieldRowProps) {
  const { t } = useTranslation();
  const { enterprise } = useEnterpriseContext();
  const people = useEnterpriseUsers();
  const actions = useCardActions();
  const [open, setOpen] = useState(false);
  const [text, setText] = useState("");
  if (!shows("responsibles")) return null;
  const links = Array.isArray(card.responsable) ? card.responsable : [];
  const chosen = new Set(links.map(responsibleUserId).filter((id): id is number => id !== null));
  const list = (people.data ?? []).filter((u) => containsFolded(String(u.name ?? ""), text.trim()));
  return (
    <FieldRow label={t("responsible_text")} testId="field-responsible">
      <div className="field-chips">
        {chosen.size === 0 && !(canEdit && enterprise) && <EmptyText />}
        {(people.data ?? [])
          .filter((u) => chosen.has(u.id))
          .map((u) => (
            <span key={u.id} className="person-chip">
              {u.name}
            </span>
          ))}
        {canEdit && enterprise && (
          <Picker
            open={open}
            setOpen={setOpen}
            button={
              <button type="button" className="chip" onClick={() => setOpen(!open)}>
                + {t("responsible_text")}
              </button>
            }
          >
            <input
              className="field-input"
              autoFocus
              value={text}
              placeholder={t("search_text")}
              onChange={(e) => setText(e.target.value)}
            />
            <ul className="picker-list">
              {list.map((u) => (
                <li key={u.id}>
                  <button
                    type="button"
                    onClick={() =>
                      void actions.toggleResponsible(
                        card,
                        { id: u.id, name: String(u.name ?? ""), email: u.email ?? undefined },
                        enterprise.id,
                      )
                    }
                  >
                    {u.name}
                    {chosen.has(u.id) && <span className="check">✓</span>}
                  </button>
                </li>
              ))}
            </ul>
          </Picker>
        )}
      </div>
    </FieldRow>
  );
}

export function ColumnRow({ card, canEdit, environmentId }: FieldRowProps) {
  const { t } = useTranslation();
  const queryClient = useQueryClient();
  const placement = placementOf(card);
  const columns = useQuery({
    queryKey: cardDetailFeatureKeys.columns(environmentId ?? 0),
    queryFn: ({ signal }) => fetchColumns(environmentId ?? 0, signal),
    enabled: environmentId !== null,
  });
  if (!placement) return null;
  const columnId = readId(placement.column?.id) ?? readId(placement.pipeline_id);
  const move = async (pipelineId: number) => {
    if (environmentId === null || pipelineId === columnId) return;
    try {
      await moveCardToEnvironment({
        cardId: card.id,
        pipelineId,
        environmentId,
        isSubtask: card.parent_card_id != null,
      });
      notify.success(t("card_moved_successfully"));
    } catch {
      notify.error(t("something_went_wrong"));
    }
    for (const queryKey of [boardKeys.all, columnPageKeys.all])
      void queryClient.invalidateQueries({ queryKey });
    refreshCardDetails(queryClient, [card]);
  };
  return (
    <FieldRow label={t("environment_word")} testId="field-column">
      <span className="field-environment">{placement.environment?.name ?? ""}</span>
      <select
        className="field-select"
        value={columnId ?? ""}
        disabled={!canEdit || card.parent_card_id != null}
        onChange={(e) => void move(Number(e.target.value))}
        aria-label={t("column_text")}
      >
        {(columns.data ?? (placement.column ? [placement.column] : [])).map((c) => (
          <option key={c.id} value={c.id}>
            {c.name}
          </option>
        ))}
      </select>
    </FieldRow>
  );
}

const DATES = [
  { slug: "dateCreate", labelKey: "created_at", read: (card: DetailCard) => card.created_at },
  { slug: "lastUpdated", labelKey: "latest_edition", read: (card: DetailCard) => card.updated_at },
  {
    slug: "dateConclusion",
    labelKey: "date_conclusion",
    read: (card: DetailCard) => card.date_conclusion,
  },
] as const;

export function DatesRow({ card, shows }: FieldRowProps) {
  const { t } = useTranslation();
  const day = (value: unknown) =>
    (typeof value === "string" && formatAs("dayShortMonth", value)) || "—";
  const dates = DATES.filter((date) => shows(date.slug));
  if (dates.length === 0) return null;
  return (
    <div className="field-dates-rows" data-testid="field-dates">
      {dates.map((date) => (
        <FieldRow key={date.slug} label={t(date.labelKey)} testId={`field-${date.slug}`}>
          <span className="field-date-text">{day(date.read(card))}</span>
        </FieldRow>
      ))}
    </div>
  );
}

/** "Campos personalizados": e-mail, phone and the environment's custom fields. */
function CustomFieldsRow(props: FieldRowProps) {
  const { card, canEdit, environmentId, environment } = props;
  const lists = useDetailFieldLists(card);
  const contacts = useContactRows(props);
  if (typeof card.uuid !== "string") return null;
  return (
    <CardFieldsPanel
      card={{ id: card.id, uuid: card.uuid }}
      environmentId={environmentId}
      environment={environment ?? undefined}
      definitions={lists.definitions}
      contentInputs={lists.contentInputs}
      files={lists.files}
      canEdit={canEdit}
      leadingRows={contacts}
      withFieldMenu
    />
  );
}

/** The rows in order; a later field adds its row component here. */
export const FIELD_ROWS = [
  PriorityRow,
  DueDateRow,
  LabelsRow,
  ResponsibleRow,
  ColumnRow,
  DatesRow,
  CustomFieldsRow,
] as const;

export function FieldPanel(props: FieldPanelProps) {
  const { t } = useTranslation();
  const { card, canEdit, environmentId } = props;
  const environment = useFieldEnvironment(
    environmentId,
    placementOf(card)?.environment?.uuid ?? null,
  );
  const hiddenEmpty = useHiddenEmpty(environmentId);
  const rowProps: FieldRowProps = {
    ...props,
    environment,
    shows: (slug) => shownInDetail(nativeFieldVisibility(environment, slug)),
    hideEmpty: hiddenEmpty.data?.hidden === true,
  };
  return (
    <aside className="field-panel" data-testid="field-panel">
      <div className="field-panel-head">
        <h3>{t("fields_text")}</h3>
        {canEdit && environment && <VisibleFieldsMenu card={card} environment={environment} />}
      </div>
      {FIELD_ROWS.map((Row, index) => (
        <Row key={index} {...rowProps} />
      ))}
    </aside>
  );
}
