// The action menu of a card face: open the card, its status, its priority (choosing the current
// one clears it), its due date, moving it elsewhere, and delete (after the confirmation). Every
// change goes through the card operations of the core. Only the button is drawn with the face:
// the entries, and the card operations behind them, are mounted when the menu opens.
import { useTranslation } from "react-i18next";
import { useEnterpriseContext } from "../../../core/organisation/EnterpriseProvider";
import { useDialog } from "../../../core/shell/DialogProvider";
import { cardStatus, cardTitle, type CardStatus } from "../../../core/work/cards";
import { useCardActions } from "../../../core/work/cards/useCardActions";
import { DeleteCardDialog } from "../../../core/work/components/DeleteCardDialog";
import { MoveCardDialog } from "../../../core/work/components/MoveCardDialog";
import { normalisePriority, PRIORITIES } from "../../../core/work/priority";
import type { CardPivot } from "../../../core/work/types";
import { readId } from "../../../core/work/values";
import { PopoverEntries, PopoverMenu, type PopoverMenuItem } from "./PopoverMenu";
import type { CardTab } from "./CardFace";
import { useFaceText } from "./faceText";

const STATUSES: readonly { status: CardStatus; labelKey: string }[] = [
  { status: "pending", labelKey: "pending_item" },
  { status: "in_progress", labelKey: "in_progress" },
  { status: "completed", labelKey: "completed_text" },
];

interface CardFaceMenuProps {
  item: CardPivot;
  onOpen?: (item: CardPivot, tab?: CardTab) => void;
  canEdit?: boolean;
}

const NO_ITEMS: PopoverMenuItem[] = [];

export function CardFaceMenu(props: CardFaceMenuProps) {
  const { moreOptions } = useFaceText();
  return (
    <PopoverMenu label={moreOptions} className="face-menu" items={NO_ITEMS} testId="card-menu">
      {(close) => <CardMenuEntries {...props} close={close} />}
    </PopoverMenu>
  );
}

function CardMenuEntries({
  item,
  onOpen,
  canEdit = true,
  close,
}: CardFaceMenuProps & { close: () => void }) {
  const { t } = useTranslation();
  const actions = useCardActions();
  const { openDialog } = useDialog();
  const { enterprise } = useEnterpriseContext();
  const card = item.card as Record<string, unknown>;
  const id = readId(card.id) ?? item.card_id;
  const target = {
    id,
    uuid: typeof card.uuid === "string" ? card.uuid : null,
    priority: card.priority,
    parent_card_id: card.parent_card_id,
    responsable: card.responsable,
  };
  const items: PopoverMenuItem[] = [{ label: t("task_details"), onSelect: () => onOpen?.(item) }];
  if (canEdit && id > 0) {
    const status = cardStatus(card);
    for (const s of STATUSES)
      if (s.status !== status)
        items.push({
          label: t(s.labelKey),
          onSelect: () => void actions.setStatus(target, s.status),
        });
    const current = normalisePriority(card.priority);
    for (const p of PRIORITIES)
      items.push({
        label: `${current === p.value ? "✓ " : ""}${t(p.labelKey)}`,
        onSelect: () => void actions.setPriority(target, p.value),
      });
    items.push({
      label: t("move_task"),
      onSelect: () =>
        openDialog({
          id: "move-card",
          content: (
            <MoveCardDialog
              card={target}
              environmentId={readId(item.environment_id) ?? readId(item.default_environment)}
              fromPipelineId={readId(item.pipeline_id) ?? readId(card.pipeline_id)}
              enterpriseId={enterprise?.id ?? null}
            />
          ),
        }),
    });
    items.push({
      label: t("exclude_item"),
      danger: true,
      onSelect: () =>
        openDialog({
          id: "delete-card",
          content: (
            <DeleteCardDialog
              title={cardTitle(card) ?? t("untitled_task")}
              onConfirm={() => void actions.remove(target)}
            />
          ),
        }),
    });
  }
  return (
    <>
      <PopoverEntries items={items} close={close} />
      {canEdit && id > 0 && (
        <label className="face-menu-date">
          <span>{t("Set_deadline")}</span>
          <input
            type="date"
            data-testid="card-due-date"
            defaultValue={typeof card.date === "string" ? card.date : ""}
            onChange={(event) => {
              const value = event.currentTarget.valueAsDate;
              close();
              void actions.setDueDate(
                target,
                value
                  ? new Date(value.getUTCFullYear(), value.getUTCMonth(), value.getUTCDate())
                  : null,
              );
            }}
          />
        </label>
      )}
    </>
  );
}
