// The two tabs another part of the detail fills: comments (in the activity panel) and the card's
// notes. Each receives the open card; until they arrive a quiet placeholder holds their place.
import { useTranslation } from "react-i18next";
import type { DetailCard } from "../api/types";

export interface CardTabProps {
  card: DetailCard;
}

export function CommentsTab({ card }: CardTabProps) {
  const { t } = useTranslation();
  return (
    <p className="detail-empty" data-testid="comments-slot" data-card={card.id}>
      {t("no_comments")}
    </p>
  );
}

export function NotesTab({ card }: CardTabProps) {
  const { t } = useTranslation();
  return (
    <p className="detail-empty" data-testid="notes-slot" data-card={card.id}>
      {t("no_note_add", "Nenhuma nota adicionada")}
    </p>
  );
}
