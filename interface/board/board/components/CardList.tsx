// The cards of one column with their drop targets: a thin gap before each card and after the
// last, each card itself, or the dashed area of an empty column. A column of more than 30 cards
// draws only the visible ones (and 5 more above and below).
import { useDraggable, useDroppable } from "@dnd-kit/core";
import { useVirtualizer, type Virtualizer } from "@tanstack/react-virtual";
import { memo, useCallback, useEffect, type RefObject } from "react";
import { useTranslation } from "react-i18next";
import { itemCardId } from "../../../core/work/boardCache";
import type { CardPivot } from "../../../core/work/types";
import type { DropTarget } from "../hooks/dropResolution";
import { cardDragId, targetId, type CardDragData, type TargetData } from "./boardDnd";
import { CardFace, type CardTab } from "./CardFace";
import { nearEnd } from "./columnEnd";

export const VIRTUAL_FROM = 30;
export const ESTIMATED_CARD_PX = 122;
const OVERSCAN = 5;
/** Cards a list draws before its column's first frame is painted: about what it shows. */
export const FIRST_FRAME_CARDS = 8;

function useTarget(target: DropTarget, disabled = false) {
  const data: TargetData = { kind: "target", target };
  return useDroppable({ id: targetId(target), data, disabled });
}

/** A drop target over its parent, present only while a card is dragged. */
function TargetArea({ target, className }: { target: DropTarget; className: string }) {
  const { setNodeRef } = useTarget(target);
  return <div ref={setNodeRef} className={className} />;
}

// Drop targets exist only while a card is dragged: registering hundreds of them with the drag
// context on every scroll would redraw every row each time.
function Gap({
  columnKey,
  index,
  line,
  active,
  bottom = false,
}: {
  columnKey: string;
  index: number;
  line: boolean;
  active: boolean;
  bottom?: boolean;
}) {
  const className = `drop-gap${line ? " line" : ""}${bottom ? " bottom" : ""}`;
  if (!active) return <div className={className} />;
  return (
    <TargetArea
      target={bottom ? { type: "bottom", columnKey } : { type: "gap", columnKey, index }}
      className={className}
    />
  );
}

interface RowProps {
  item: CardPivot;
  index: number;
  columnKey: string;
  columnColour: string;
  canDrag: boolean;
  /** A card is being dragged somewhere on the board. */
  active: boolean;
  /** A drop line is drawn in the gap above this card. */
  lineAbove: boolean;
  onOpen: (item: CardPivot, tab?: CardTab) => void;
  onHover: (uuid: unknown) => void;
  onLeave: () => void;
}

const CardRow = memo(function CardRow({
  item,
  index,
  columnKey,
  columnColour,
  canDrag,
  active,
  lineAbove,
  onOpen,
  onHover,
  onLeave,
}: RowProps) {
  const cardId = itemCardId(item) ?? "";
  const temporary = typeof item.card?.uuid === "string" && item.card.uuid.startsWith("temp-");
  const data: CardDragData = { kind: "card", item, columnKey, index };
  const drag = useDraggable({ id: cardDragId(cardId), data, disabled: !canDrag || temporary });
  return (
    <>
      <Gap columnKey={columnKey} index={index} line={lineAbove} active={active} />
      <div
        ref={drag.setNodeRef}
        className="card-slot"
        {...drag.attributes}
        {...drag.listeners}
        role={undefined}
        tabIndex={undefined}
        onPointerEnter={() => onHover(item.card?.uuid)}
        onPointerLeave={onLeave}
      >
        <CardFace
          item={item}
          columnColour={columnColour}
          dragging={drag.isDragging}
          onOpen={onOpen}
        />
      </div>
    </>
  );
});

export interface CardListProps {
  items: readonly CardPivot[];
  columnKey: string;
  columnColour: string;
  canDrag: boolean;
  /** A card is being dragged somewhere on the board. */
  active: boolean;
  /** The card being dragged, when it is one of this column's. */
  draggedId: string | null;
  /** Where a drop would land in this column (index among the cards without the dragged one). */
  dropLine: number | null;
  scrollRef: RefObject<HTMLDivElement | null>;
  /** Only the first cards are drawn (until the column's first frame has been painted). */
  firstFrame?: boolean;
  /** A long list near its end, as the list knows it (the column decides whether to ask more). */
  onNearEnd?: () => void;
  onOpen: (item: CardPivot, tab?: CardTab) => void;
  onHover: (uuid: unknown) => void;
  onLeave: () => void;
}

/** Rows whose gap carries the drop line: the `dropLine`-th card that is not being dragged. */
function lineRow(
  items: readonly CardPivot[],
  draggedId: string | null,
  dropLine: number | null,
): number {
  if (dropLine === null) return -1;
  let ordinal = 0;
  for (let i = 0; i < items.length; i += 1) {
    if (itemCardId(items[i]) === draggedId) continue;
    if (ordinal === dropLine) return i;
    ordinal += 1;
  }
  return items.length;
}

export function CardList(props: CardListProps) {
  const { t } = useTranslation();
  const { items, columnKey, dropLine, draggedId } = props;
  const empty = useTarget({ type: "empty", columnKey }, items.length > 0);
  if (items.length === 0) {
    return (
      <div ref={empty.setNodeRef} className={`column-empty${empty.isOver ? " over" : ""}`}>
        {t("drop_here_text", "Soltar aqui")}
      </div>
    );
  }
  const line = lineRow(items, draggedId, dropLine);
  return items.length > VIRTUAL_FROM ? (
    <VirtualRows {...props} line={line} />
  ) : (
    <ShortList {...props} line={line} />
  );
}

function ShortList(props: CardListProps & { line: number }) {
  const { items, columnKey, line } = props;
  const drawn = props.firstFrame ? Math.min(items.length, FIRST_FRAME_CARDS) : items.length;
  return (
    <div className="card-list">
      {items.slice(0, drawn).map((item, index) => (
        <CardRow
          key={itemCardId(item) ?? index}
          item={item}
          index={index}
          columnKey={columnKey}
          columnColour={props.columnColour}
          canDrag={props.canDrag}
          active={props.active}
          lineAbove={line === index}
          onOpen={props.onOpen}
          onHover={props.onHover}
          onLeave={props.onLeave}
        />
      ))}
      <Gap
        columnKey={columnKey}
        index={items.length}
        line={line === items.length}
        active={props.active}
        bottom
      />
    </div>
  );
}

// A long list sees its end from the scroll position and sizes it already has: reading the
// column's layout after its rows were drawn would lay the page out once more.
function useSeeEnd(onNearEnd: (() => void) | undefined) {
  return useCallback(
    (instance: Virtualizer<HTMLDivElement, Element>) => {
      const viewport = instance.scrollRect?.height ?? 0;
      const scrolled = {
        scrollTop: instance.scrollOffset ?? 0,
        clientHeight: viewport,
        scrollHeight: instance.getTotalSize(),
      };
      if (viewport > 0 && nearEnd(scrolled)) onNearEnd?.();
    },
    [onNearEnd],
  );
}

function VirtualRows(props: CardListProps & { line: number }) {
  const { items, columnKey, line, scrollRef, onNearEnd } = props;
  const seeEnd = useSeeEnd(onNearEnd);
  const virtualizer = useVirtualizer({
    count: items.length,
    getScrollElement: () => scrollRef.current,
    estimateSize: () => ESTIMATED_CARD_PX,
    overscan: OVERSCAN,
    getItemKey: (index) => itemCardId(items[index]) ?? index,
    onChange: (instance) => seeEnd(instance),
  });
  // Also once a page has arrived or the column may ask again, without waiting for a scroll.
  useEffect(() => seeEnd(virtualizer), [seeEnd, virtualizer, items.length]);
  return (
    <div
      className="card-list virtual"
      style={{ height: virtualizer.getTotalSize(), position: "relative" }}
    >
      {virtualizer.getVirtualItems().map((row) => {
        const item = items[row.index];
        return (
          <div
            key={row.key}
            data-index={row.index}
            ref={virtualizer.measureElement}
            className="virtual-row"
            style={{ transform: `translateY(${row.start}px)` }}
          >
            <CardRow
              item={item}
              index={row.index}
              columnKey={columnKey}
              columnColour={props.columnColour}
              canDrag={props.canDrag}
              active={props.active}
              lineAbove={line === row.index}
              onOpen={props.onOpen}
              onHover={props.onHover}
              onLeave={props.onLeave}
            />
            {row.index === items.length - 1 && (
              <Gap
                columnKey={columnKey}
                index={items.length}
                line={line === items.length}
                active={props.active}
                bottom
              />
            )}
          </div>
        );
      })}
    </div>
  );
}
