// A new card as the new-card dialog and the column form describe it: the three destinations,
// what is missing before it can be sent, and the temporary card the board shows until the
// service answers. Pure, so every view creates cards the same way.
import { temporaryCardIds } from "../temporaryIds";
import type { CardPivot, Environment, Pipeline, UserSummary } from "../types";
import { readId } from "../values";
import type { SearchCard } from "./destinations";

/** A column of an environment, a subtask of a card, or a private card of the user. */
export type NewCardTarget = "column" | "subtask" | "private";

export interface NewCardForm {
  target: NewCardTarget;
  title: string;
  description: string;
  environment: Pick<Environment, "id" | "name"> | null;
  pipeline: Pick<Pipeline, "id" | "name" | "color"> | null;
  parent: SearchCard | null;
  /** Chosen responsible members, in the order chosen. */
  responsables: UserSummary[];
  /** The chosen day, `yyyy-MM-dd`, or "" for none. */
  day: string;
}

/** Translation keys of what still has to be filled in, in the order the form shows them. */
export function missingChoices(form: NewCardForm): string[] {
  const missing: string[] = [];
  if (form.title.trim() === "") missing.push("task_title_required");
  if (form.target === "column") {
    if (!form.environment) missing.push("select_an_environment");
    else if (!form.pipeline) missing.push("select_a_pipeline");
  }
  if (form.target === "subtask" && !form.parent) missing.push("select_a_task");
  return missing;
}

/** The environment a parent card lives in: its first placement's, else its own field. */
export function parentEnvironmentId(parent: SearchCard): number | null {
  const first = parent.card_pivots?.[0];
  return (
    readId(first?.environment_id) ?? readId(first?.environment?.id) ?? readId(parent.environment_id)
  );
}

/** The due date a chosen day is sent as: the day at midnight, or null. */
export function dueDateOfDay(day: string): string | null {
  return /^\d{4}-\d{2}-\d{2}$/.test(day) ? `${day} 00:00:00` : null;
}

/** The card the board shows at once, with temporary ids, until the service answers. */
export function temporaryCard(
  card: {
    title: string;
    description?: string | null;
    dueDate?: string | null;
    responsables?: readonly UserSummary[];
  },
  environment: Pick<Environment, "id" | "name">,
  pipeline: Pick<Pipeline, "id" | "name" | "color">,
  random?: number,
): CardPivot {
  const ids = temporaryCardIds(random);
  const due = card.dueDate ?? null;
  return {
    card_id: ids.card_id,
    card_pivot_id: ids.card_pivot_id,
    pipeline_id: pipeline.id,
    sort_card: 0,
    default_environment: environment.id,
    environment_id: environment.id,
    card: {
      id: ids.id,
      uuid: ids.uuid,
      title: card.title,
      description: card.description ?? null,
      due_date: due,
      date: due ? due.split(" ")[0] : null,
      pipeline_id: pipeline.id,
      responsable: (card.responsables ?? []).map((user) => ({
        user_id: user.id,
        name: user.name ?? null,
        user,
      })),
      label_cards_active: [],
      inputs: [],
      card_pivots: [
        {
          environment_id: environment.id,
          environment: { id: environment.id, name: environment.name },
          column: { id: pipeline.id, name: pipeline.name, color: pipeline.color ?? null },
          default_environment: environment.id,
        },
      ],
    },
  };
}
