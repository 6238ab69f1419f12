// A card's title as an input, saved when it loses focus (Enter leaves it); a blank or unchanged
// title is put back without a save.
import { useEffect, useState } from "react";
import { useTranslation } from "react-i18next";
import type { DetailCard } from "../api/types";
import { useDetailSaves } from "../hooks/useDetailSaves";

export function CardTitleInput({
  card,
  canEdit,
  className = "detail-title",
  testId = "detail-title",
}: {
  card: DetailCard;
  canEdit: boolean;
  className?: string;
  testId?: string;
}) {
  const { t } = useTranslation();
  const saves = useDetailSaves();
  const [title, setTitle] = useState(card.title ?? "");
  useEffect(() => setTitle(card.title ?? ""), [card.id, card.title]);
  return (
    <input
      className={className}
      value={title}
      placeholder={t("type_a_name")}
      readOnly={!canEdit}
      aria-label={t("type_a_name")}
      onChange={(e) => setTitle(e.target.value)}
      onBlur={() => {
        const next = title.trim();
        if (!canEdit || next === "" || next === (card.title ?? "")) {
          setTitle(card.title ?? "");
          return;
        }
        void saves.save(card, { title: next });
      }}
      onKeyDown={(e) => {
        if (e.key === "Enter") e.currentTarget.blur();
      }}
      data-testid={testId}
    />
  );
}
