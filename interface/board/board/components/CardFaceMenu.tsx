// The action menu of a card face. Card operations (status, priority, due date, responsible
// people, move, delete) add their entries here; the board itself offers opening the card.
import { useTranslation } from "react-i18next";
import type { CardPivot } from "../../../core/work/types";
import { PopoverMenu } from "./PopoverMenu";
import type { CardTab } from "./CardFace";

export function CardFaceMenu({
  item,
  onOpen,
}: {
  item: CardPivot;
  onOpen?: (item: CardPivot, tab?: CardTab) => void;
}) {
  const { t } = useTranslation();
  return (
    <PopoverMenu
      label={t("more_options")}
      className="face-menu"
      items={[{ label: t("task_details"), onSelect: () => onOpen?.(item) }]}
    />
  );
}
