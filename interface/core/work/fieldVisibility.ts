// Field visibility names native fields by interface slugs; the service knows them by its keys.
const SLUG_TO_KEY: Record<string, string> = {
  date: "due_date",
  dateCreate: "created_at",
  lastUpdated: "status_changed_at",
  dateConclusion: "date_conclusion",
  tags: "labels",
  responsibles: "responsables",
};

/** The service's field key of a slug; other slugs are keys already. */
export function fieldVisibilityKey(slug: string): string {
  return SLUG_TO_KEY[slug] ?? slug;
}
