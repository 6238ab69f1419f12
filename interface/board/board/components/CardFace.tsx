// One card on the board: labels, title, status, description, custom fields, priority, due date,
// counters and responsible people, each of the card's own fields only while the environment puts
// it on the card face. It is drawn again only when something it shows changes.
import { memo, useContext, type KeyboardEvent } from "react";
import { cardLabels, cardStatus, cardTitle } from "../../../core/work/cards";
import { chipColour } from "../../../core/work/colours";
import { priorityStyle } from "../../../core/work/priority";
import type { CardPivot } from "../../../core/work/types";
import {
  dueBadge,
  faceCounters,
  faceInputs,
  facePeople,
  faceSignature,
  type FacePerson,
} from "./cardFaceModel";
import { CardFaceMenu } from "./CardFaceMenu";
import { FaceFieldsContext } from "./faceFields";
import { ResponsiblePickerButton } from "../../../core/work/components/ResponsiblePicker";
import { useFaceText } from "./faceText";
import { RestrictedRelationLabel } from "../../../core/work/fields/RestrictedRelation";
import { readId } from "../../../core/work/values";

/** The detail tabs a face's counters open. */
export type CardTab = "inputs" | "checklists" | "comments" | "notes" | "subtasks";

export interface CardFaceProps {
  item: CardPivot;
  columnColour: string;
  dragging?: boolean;
  overlay?: boolean;
  onOpen?: (item: CardPivot, tab?: CardTab) => void;
}

const MAX_PEOPLE = 3;

function Person({ person }: { person: FacePerson }) {
  return person.photo ? (
    <img className="face-person" src={person.photo} alt={person.name} title={person.name} />
  ) : (
    <span className="face-person" style={{ background: person.colour }} title={person.name}>
      {person.letter}
    </span>
  );
}

function CardFaceView({ item, columnColour, dragging, overlay, onOpen }: CardFaceProps) {
  const texts = useFaceText();
  const { t } = texts;
  const shows = useContext(FaceFieldsContext);
  const card = item.card ?? { id: item.card_id };
  const status = cardStatus(card);
  const title = cardTitle(card) ?? t("untitled_task");
  const priority = priorityStyle(card.priority);
  const due = dueBadge(card.due_date ?? card.date);
  const labels = cardLabels(card as { label_cards_active?: unknown });
  const inputs = faceInputs(card.inputs);
  const counters = faceCounters(card);
  const people = facePeople(card);
  const description = typeof card.description === "string" ? card.description.trim() : "";
  const temporary = typeof card.uuid === "string" && card.uuid.startsWith("temp-");
  const actionCard = {
    id: readId(card.id) ?? item.card_id,
    uuid: typeof card.uuid === "string" ? card.uuid : null,
    responsable: card.responsable,
  };

  const open = (tab?: CardTab) => {
    if (!temporary) onOpen?.(item, tab);
  };
  // Labels are translated only for the counters shown.
  const counter = (tab: CardTab, icon: string, count: number, labelOf: () => string) => {
    if (count <= 0) return null;
    const label = labelOf();
    return (
      <button
        type="button"
        className="face-counter"
        title={label}
        aria-label={`${label}: ${count}`}
        onPointerDown={(event) => event.stopPropagation()}
        onClick={(event) => {
          event.stopPropagation();
          open(tab);
        }}
      >
        <span aria-hidden>{icon}</span>
        {count}
      </button>
    );
  };

  return (
    <article
      className={`card-face${dragging ? " dragging" : ""}${overlay ? " overlay" : ""}${
        status === "completed" ? " completed" : ""
      }${temporary ? " temporary" : ""}`}
      style={{ borderLeftColor: columnColour }}
      data-testid="card-face"
      data-card-id={String(item.card_id)}
      tabIndex={0}
      role="button"
      aria-label={title}
      onClick={() => open()}
      onKeyDown={(event: KeyboardEvent) => {
        if (event.key === "Enter") open();
      }}
    >
      {shows.labels && labels.length > 0 && (
        <div className="face-labels">
          {labels.map((label) => (
            <span
              key={label.labelId}
              className="face-label"
              style={{ background: chipColour(label.color) }}
              title={label.name}
            >
              {label.name}
            </span>
          ))}
        </div>
      )}
      <div className="face-title-row">
        <span className={`face-status ${status}`} title={texts.status[status]} />
        <h3 className="face-title">{title}</h3>
        {!overlay && !temporary && <CardFaceMenu item={item} onOpen={onOpen} />}
      </div>
      {shows.description && description !== "" && <p className="face-description">{description}</p>}
      {inputs.length > 0 && (
        <div className="face-inputs">
          {inputs.map((input) => (
            <span
              key={input.identity}
              className={input.restricted ? "face-input restricted" : "face-input"}
              title={input.restricted ? `${input.name}: ${t("restricted_task_hint")}` : input.name}
              style={input.colour ? { background: input.colour, color: "#fff" } : undefined}
            >
              {input.restricted ? (
                <RestrictedRelationLabel text={t("restricted_task")} />
              ) : (
                input.value
              )}
            </span>
          ))}
        </div>
      )}
      <div className="face-footer">
        {shows.priority && priority ? (
          <span className="face-priority" style={{ color: priority.colour }}>
            <span className="dot" style={{ background: priority.colour }} />
            {t(priority.labelKey)}
          </span>
        ) : null}
        {shows.dueDate && due && (
          <span className={`face-due ${due.tone}`}>
            <span aria-hidden>📅</span>
            {due.labelKey ? t(due.labelKey) : due.text}
          </span>
        )}
        <span className="face-counters">
          {counter("subtasks", "↳", counters.subtasks, () => t("subtasks_text", "Subtarefas"))}
          {counter("checklists", "☑", counters.checklist, () => t("checklist_text", "Checklist"))}
          {counter("comments", "💬", counters.comments, () => t("comments_text", "Comentários"))}
          {counter("notes", "📝", counters.notes, () => t("notes_text", "Notas"))}
          {counter("inputs", "📎", counters.files, () => t("attachments_text"))}
        </span>
        {shows.responsibles && (
          <ResponsiblePickerButton
            card={actionCard}
            disabled={overlay || temporary}
            title={texts.addResponsibles}
          >
            {people.length > 0 ? (
              <span className="face-people">
                {people.slice(0, MAX_PEOPLE).map((person) => (
                  <Person key={person.id} person={person} />
                ))}
                {people.length > MAX_PEOPLE && (
                  <span
                    className="face-person more"
                    title={people
                      .slice(MAX_PEOPLE)
                      .map((person) => person.name)
                      .join(", ")}
                  >
                    +{people.length - MAX_PEOPLE}
                  </span>
                )}
              </span>
            ) : (
              !overlay && !temporary && <span className="responsible-add">+</span>
            )}
          </ResponsiblePickerButton>
        )}
      </div>
    </article>
  );
}

/** Faces compare by what they show; handlers and menus are the board's stable ones. */
export function sameFace(a: CardFaceProps, b: CardFaceProps): boolean {
  return (
    (a.item === b.item ||
      (faceSignature(a.item.card, a.columnColour, Boolean(a.dragging)) ===
        faceSignature(b.item.card, b.columnColour, Boolean(b.dragging)) &&
        a.item.card_id === b.item.card_id &&
        a.overlay === b.overlay)) &&
    a.columnColour === b.columnColour &&
    Boolean(a.dragging) === Boolean(b.dragging) &&
    a.onOpen === b.onOpen
  );
}

export const CardFace = memo(CardFaceView, sameFace);
