// The column-delete confirmation's texts are the trash's, which speak of a deletion for good; a
// deleted column goes to the trash instead, so its words about permanence are taken out, in
// whichever language the table gave.
const PERMANENCE: readonly RegExp[] = [
  /\s*Esta ação é irreversível\./g,
  /\s*This action is irreversible\./g,
  /\s+permanentemente\b/g,
  /\s+permanente\b/g,
  /\s+permanently\b/g,
  /\s+permanent\b/g,
];

export function withoutPermanence(text: string): string {
  return PERMANENCE.reduce((rest, words) => rest.replace(words, ""), text).trim();
}

/** The cards the service counts in the column (its whole size, whatever the board's filters). */
export function heldCards(column: { total_cards?: unknown; cards?: { total?: unknown } }): number {
  const total = Number(column.total_cards ?? column.cards?.total ?? 0);
  return Number.isFinite(total) && total > 0 ? Math.floor(total) : 0;
}
