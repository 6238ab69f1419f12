// The two tabs another part of the detail fills: comments (in the activity panel, in the panel's
// order) and the card's notes. Each receives the open card and what the user may do on it.
import type { DetailCard } from "../api/types";
import { CardComments } from "../comments/CardComments";
import { CardNotes } from "../notes/CardNotes";

export interface CardTabProps {
  card: DetailCard;
}

export function CommentsTab({
  card,
  newestFirst,
  canComment,
}: CardTabProps & { newestFirst?: boolean; canComment: boolean }) {
  return <CardComments card={card} newestFirst={newestFirst} canComment={canComment} />;
}

export function NotesTab({ card, canEdit }: CardTabProps & { canEdit: boolean }) {
  return <CardNotes card={card} canEdit={canEdit} />;
}
