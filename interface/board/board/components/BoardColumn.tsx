// One column: its header, its cards (further pages asked as it is scrolled near its end), the
// inline forms that add a card at its top or bottom, and, collapsed, a 35 px strip that still
// takes drops.
import { useDroppable } from "@dnd-kit/core";
import { useSortable } from "@dnd-kit/sortable";
import { CSS } from "@dnd-kit/utilities";
import { memo, useCallback, useEffect, useRef, useState, type CSSProperties } from "react";
import { useTranslation } from "react-i18next";
import type { BoardView } from "../../../core/work/boardView";
import { colourOrLetter } from "../../../core/work/colours";
import type { CardPivot, Pipeline } from "../../../core/work/types";
import { useColumnPages } from "../hooks/useColumnPages";
import { targetId, type ColumnDragData, type TargetData } from "./boardDnd";
import type { CardTab } from "./CardFace";
import { CardList, VIRTUAL_FROM } from "./CardList";
import { nearEnd } from "./columnEnd";
import { ColumnIcon } from "../../../core/work/components/ColumnIcon";
import { ColumnHeader, shortTitle, type ColumnHeaderActions } from "./ColumnHeader";
import { InlineCardForm } from "./InlineCardForm";

/**
 * False until the column's first frame has been painted: a board opens with the cards its
 * columns show, the rest are drawn right after.
 */
function useFirstFramePainted(): boolean {
  const [painted, setPainted] = useState(false);
  useEffect(() => {
    if (painted) return undefined;
    let timer: ReturnType<typeof setTimeout> | undefined;
    const frame = requestAnimationFrame(() => {
      timer = setTimeout(() => setPainted(true), 0);
    });
    return () => {
      cancelAnimationFrame(frame);
      if (timer !== undefined) clearTimeout(timer);
    };
  }, [painted]);
  return painted;
}

export interface BoardColumnProps {
  environmentId: number;
  pipeline: Pipeline;
  view: BoardView;
  /** While a card drags or a move is in flight the lists drawn stay as they were. */
  frozenItems: readonly CardPivot[] | undefined;
  collapsed: boolean;
  canEdit: boolean;
  canManage: boolean;
  dragging: boolean;
  draggedId: string | null;
  dropLine: number | null;
  register: (columnKey: string, items: readonly CardPivot[]) => void;
  onToggleCollapse: (columnKey: string) => void;
  onOpen: (item: CardPivot, tab?: CardTab) => void;
  onHover: (uuid: unknown) => void;
  onLeave: () => void;
  onCreateCard: (pipeline: Pipeline, title: string, top: boolean, hasMore: boolean) => void;
  actions: ColumnHeaderActions;
}

function CollapsedColumn({
  pipeline,
  total,
  onExpand,
}: {
  pipeline: Pipeline;
  total: number;
  onExpand: () => void;
}) {
  const data: TargetData = {
    kind: "target",
    target: { type: "collapsed", columnKey: pipeline.column_key },
  };
  const drop = useDroppable({ id: targetId(data.target), data });
  return (
    <div
      ref={drop.setNodeRef}
      className={`column-strip${drop.isOver ? " over" : ""}`}
      role="button"
      tabIndex={0}
      onClick={onExpand}
      onKeyDown={(event) => {
        if (event.key === "Enter" || event.key === " ") {
          event.preventDefault();
          onExpand();
        }
      }}
    >
      <ColumnIcon pipeline={pipeline} />
      <span className="strip-text">
        {shortTitle(pipeline.name)} · {total}
      </span>
    </div>
  );
}

function BoardColumnView(props: BoardColumnProps) {
  const { t } = useTranslation();
  const { pipeline, collapsed, frozenItems, dragging, register } = props;
  const columnKey = pipeline.column_key;
  const pages = useColumnPages(props.environmentId, pipeline, props.view);
  const items = frozenItems ?? pages.items;
  register(columnKey, pages.items);
  const [form, setForm] = useState<"none" | "top" | "bottom">("none");
  const scroller = useRef<HTMLDivElement>(null);

  const sortable = useSortable({
    id: columnKey,
    data: { kind: "column", columnKey } satisfies ColumnDragData,
  });
  const style: CSSProperties = {
    transform: CSS.Translate.toString(sortable.transform),
    transition: sortable.transition,
  };
  const colour = colourOrLetter(pipeline.color, pipeline.name || "A");
  const total = Math.max(pipeline.cards.total, items.length);

  const { hasMore, loading, loadMore } = pages;
  const wantMore = useCallback(() => {
    if (dragging || form === "bottom" || !hasMore || loading) return;
    loadMore();
  }, [dragging, form, hasMore, loading, loadMore]);
  const painted = useFirstFramePainted();
  // Only a column drawn whole knows whether it is near its end.
  const checkEnd = useCallback(() => {
    const element = scroller.current;
    if (painted && element && nearEnd(element)) wantMore();
  }, [painted, wantMore]);
  // A column too short to scroll still asks for more once its page has arrived (a long list
  // watches its end itself).
  const long = items.length > VIRTUAL_FROM;
  useEffect(() => {
    if (!long) checkEnd();
  }, [checkEnd, long, items.length]);

  const create = (title: string, top: boolean) => props.onCreateCard(pipeline, title, top, hasMore);

  return (
    <section
      ref={sortable.setNodeRef}
      style={style}
      className={`board-column${collapsed ? " collapsed" : ""}${
        sortable.isDragging ? " column-dragging" : ""
      }`}
      data-testid="board-column"
      data-column-id={pipeline.id}
      aria-label={pipeline.name}
    >
      {collapsed ? (
        <div {...sortable.attributes} {...sortable.listeners} className="strip-handle">
          <CollapsedColumn
            pipeline={pipeline}
            total={total}
            onExpand={() => props.onToggleCollapse(columnKey)}
          />
        </div>
      ) : (
        <>
          <div className="column-accent" style={{ background: colour }} />
          <ColumnHeader
            pipeline={pipeline}
            total={total}
            canManage={props.canManage}
            collapsed={collapsed}
            onToggleCollapse={() => props.onToggleCollapse(columnKey)}
            actions={props.actions}
            handle={{ attributes: sortable.attributes, listeners: sortable.listeners }}
          />
          {props.canEdit &&
            (form === "top" ? (
              <InlineCardForm
                onSave={(title) => create(title, true)}
                onClose={() => setForm("none")}
              />
            ) : (
              <button type="button" className="column-add top" onClick={() => setForm("top")}>
                + {t("add_new_at_top")}
              </button>
            ))}
          <div className="column-body" ref={scroller} onScroll={long ? undefined : checkEnd}>
            <CardList
              items={items}
              columnKey={columnKey}
              columnColour={colour}
              canDrag={props.canEdit}
              active={dragging}
              draggedId={props.draggedId}
              dropLine={props.dropLine}
              scrollRef={scroller}
              firstFrame={!painted}
              onNearEnd={wantMore}
              onOpen={props.onOpen}
              onHover={props.onHover}
              onLeave={props.onLeave}
            />
            {loading && <div className="column-loading" aria-hidden />}
            {props.canEdit &&
              (form === "bottom" ? (
                <InlineCardForm
                  onSave={(title) => create(title, false)}
                  onClose={() => setForm("none")}
                />
              ) : (
                <button
                  type="button"
                  className="column-add bottom"
                  onClick={() => setForm("bottom")}
                >
                  + {t("new_task")}
                </button>
              ))}
          </div>
        </>
      )}
    </section>
  );
}

export const BoardColumn = memo(BoardColumnView);
