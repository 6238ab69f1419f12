// Which of the card's own fields the faces of an environment draw: those its visibility puts on
// the card ("CARD" or "BOTH"). Faces read it from context, so a change redraws them at once.
import { createContext, useMemo } from "react";
import { nativeFieldVisibility, shownOnCard } from "../../../core/work/fields/fieldModel";

export interface FaceFields {
  description: boolean;
  priority: boolean;
  dueDate: boolean;
  labels: boolean;
  responsibles: boolean;
}

const SLUGS = {
  description: "description",
  priority: "priority",
  dueDate: "date",
  labels: "tags",
  responsibles: "responsibles",
} as const satisfies Record<keyof FaceFields, string>;

export const ALL_FACE_FIELDS: FaceFields = {
  description: true,
  priority: true,
  dueDate: true,
  labels: true,
  responsibles: true,
};

export const FaceFieldsContext = createContext<FaceFields>(ALL_FACE_FIELDS);

export function faceFieldsOf(environment: unknown): FaceFields {
  const entries = Object.entries(SLUGS).map(([name, slug]) => [
    name,
    shownOnCard(nativeFieldVisibility(environment, slug)),
  ]);
  return Object.fromEntries(entries) as unknown as FaceFields;
}

/** The same record while the choices stay the same, so faces are not drawn again for nothing. */
export function useFaceFields(environment: unknown): FaceFields {
  const { description, priority, dueDate, labels, responsibles } = faceFieldsOf(environment);
  return useMemo(
    () => ({ description, priority, dueDate, labels, responsibles }),
    [description, priority, dueDate, labels, responsibles],
  );
}
