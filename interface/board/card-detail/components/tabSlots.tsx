// The two tabs another part of the detail fills: comments (in the activity panel, in the panel's
// order) and the card's notes. Each receives the open card.
import type { DetailCard } from "../api/types";
import { CardComments } from "../comments/CardComments";
import { CardNotes } from "../notes/CardNotes";

export interface CardTabProps {
  card: DetailCard;
}

export function CommentsTab({ card, newestFirst }: CardTabProps & { newestFirst?: boolean }) {
  return <CardComments card={card} newestFirst={newestFirst} />;
}

export function NotesTab({ card }: CardTabProps) {
  return <CardNotes card={card} />;
}
