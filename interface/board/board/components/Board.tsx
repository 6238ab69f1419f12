// The columns side by side, with drag and drop of cards (within and across columns, onto empty
// and collapsed columns) and of columns by their headers. While a card is dragged, and until
// its move is answered, the lists drawn stay as they were when the drag began (plus the move):
// fresh data and live changes wait in the cache.
import {
  DndContext,
  DragOverlay,
  KeyboardSensor,
  PointerSensor,
  useSensor,
  useSensors,
  type Collision,
  type DragEndEvent,
  type DragOverEvent,
  type DragStartEvent,
} from "@dnd-kit/core";
import { arrayMove, horizontalListSortingStrategy, SortableContext } from "@dnd-kit/sortable";
import { useCallback, useMemo, useRef, useState, type ReactNode } from "react";
import { itemCardId } from "../../../core/work/boardCache";
import { useOpenCard } from "../../../core/work/openCard/OpenCardProvider";
import type { BoardView } from "../../../core/work/boardView";
import { colourOrLetter } from "../../../core/work/colours";
import type { CardPivot, Environment, Pipeline } from "../../../core/work/types";
import {
  columnSortIndex,
  isNoMove,
  moveInLists,
  resolveDrop,
  type DragSource,
  type DropPlace,
} from "../hooks/dropResolution";
import { useCardPrefetch } from "../hooks/useCardPrefetch";
import { useMoveCard } from "../hooks/useMoveCard";
import { BoardColumn } from "./BoardColumn";
import { boardCollisions, type DndData } from "./boardDnd";
import { CardFace, type CardTab } from "./CardFace";
import type { ColumnHeaderActions } from "./ColumnHeader";
import { FaceFieldsContext, useFaceFields } from "./faceFields";
import { FaceTextProvider } from "./faceText";

const AUTO_SCROLL = {
  acceleration: 12,
  interval: 16,
  threshold: { x: 0.2, y: 0.25 },
};

interface DragState {
  source: DragSource;
  item: CardPivot;
  colour: string;
}

export interface BoardProps {
  environment: Environment;
  enterpriseUuid: string;
  view: BoardView;
  columns: Pipeline[];
  /** Every column in order, hidden ones too: where a moved column goes. */
  allColumns: Pipeline[];
  collapsed: ReadonlySet<string>;
  canEdit: boolean;
  canManage: boolean;
  onToggleCollapse: (columnKey: string) => void;
  onCreateCard: (pipeline: Pipeline, title: string, top: boolean, hasMore: boolean) => void;
  onMoveColumn: (pipeline: Pipeline, sortIndex: number) => Promise<boolean>;
  actions: ColumnHeaderActions;
  trailing?: ReactNode;
}

export function Board(props: BoardProps) {
  const faceFields = useFaceFields(props.environment);
  return (
    <FaceFieldsContext.Provider value={faceFields}>
      <FaceTextProvider>
        <BoardColumns {...props} />
      </FaceTextProvider>
    </FaceFieldsContext.Provider>
  );
}

function BoardColumns(props: BoardProps) {
  const { environment, columns } = props;
  const openCard = useOpenCard();
  const prefetch = useCardPrefetch();
  const { moveCard, moving } = useMoveCard(environment.id);
  const registry = useRef<Record<string, readonly CardPivot[]>>({});
  const lastTarget = useRef<Collision[]>([]);
  const [drag, setDrag] = useState<DragState | null>(null);
  const [place, setPlace] = useState<DropPlace | null>(null);
  const [frozen, setFrozen] = useState<Record<string, CardPivot[]> | null>(null);
  const [columnOrder, setColumnOrder] = useState<string[] | null>(null);

  const sensors = useSensors(
    useSensor(PointerSensor, { activationConstraint: { distance: 3 } }),
    useSensor(KeyboardSensor),
  );
  const collisions = useMemo(() => boardCollisions(lastTarget), []);

  const register = useCallback((columnKey: string, items: readonly CardPivot[]) => {
    registry.current[columnKey] = items;
  }, []);

  const byKey = useMemo(
    () => new Map(columns.map((pipeline) => [pipeline.column_key, pipeline])),
    [columns],
  );
  const orderedColumns = useMemo(
    () =>
      columnOrder
        ? columnOrder.flatMap((key) => (byKey.has(key) ? [byKey.get(key) as Pipeline] : []))
        : columns,
    [byKey, columnOrder, columns],
  );

  const onOpen = useCallback(
    (item: CardPivot, tab?: CardTab) => {
      const uuid = item.card?.uuid;
      if (typeof uuid !== "string" || uuid.startsWith("temp-")) return;
      openCard.open(uuid, { tab: tab === "comments" ? "inputs" : tab });
    },
    [openCard],
  );

  const currentLists = useCallback(
    () =>
      Object.fromEntries(
        Object.entries(registry.current).map(([key, items]) => [key, [...items]]),
      ) as Record<string, CardPivot[]>,
    [],
  );

  const onDragStart = useCallback(
    (event: DragStartEvent) => {
      const data = event.active.data.current as DndData | undefined;
      lastTarget.current = [];
      if (data?.kind === "column") {
        setColumnOrder(columns.map((pipeline) => pipeline.column_key));
        return;
      }
      if (data?.kind !== "card") return;
      const cardId = itemCardId(data.item);
      if (cardId === null) return;
      const lists = currentLists();
      const pipeline = byKey.get(data.columnKey);
      setFrozen(lists);
      setDrag({
        source: { cardId, columnKey: data.columnKey, index: data.index },
        item: data.item,
        colour: colourOrLetter(pipeline?.color, pipeline?.name || "A"),
      });
    },
    [byKey, columns, currentLists],
  );

  const onDragOver = useCallback(
    (event: DragOverEvent) => {
      if (!drag || !frozen) return;
      const data = event.over?.data.current as DndData | undefined;
      if (data?.kind !== "target") return;
      setPlace(resolveDrop(data.target, drag.source, frozen));
    },
    [drag, frozen],
  );

  const endCardDrag = useCallback(
    async (event: DragEndEvent) => {
      const state = drag;
      const lists = frozen;
      setDrag(null);
      setPlace(null);
      const data = event.over?.data.current as DndData | undefined;
      const target = data?.kind === "target" ? data.target : null;
      const resolved = state && lists && target ? resolveDrop(target, state.source, lists) : null;
      const pipeline = resolved ? byKey.get(resolved.columnKey) : undefined;
      // No target, a card no longer there, or no change: the lists as they were, nothing sent.
      if (!state || !lists || !resolved || !pipeline || isNoMove(state.source, resolved)) {
        setFrozen(null);
        return;
      }
      setFrozen(moveInLists(lists, state.source, resolved, pipeline.id));
      await moveCard({ item: state.item, toPipelineId: pipeline.id, toPosition: resolved.index });
      setFrozen(null);
    },
    [byKey, drag, frozen, moveCard],
  );

  const endColumnDrag = useCallback(
    async (event: DragEndEvent) => {
      const order = columnOrder ?? columns.map((pipeline) => pipeline.column_key);
      const from = order.indexOf(String(event.active.id));
      const to = event.over ? order.indexOf(String(event.over.id)) : -1;
      const pipeline = byKey.get(String(event.active.id));
      if (from < 0 || to < 0 || from === to || !pipeline) {
        setColumnOrder(null);
        return;
      }
      const next = arrayMove(order, from, to);
      setColumnOrder(next);
      const all = props.allColumns.map((column) => ({
        key: column.column_key,
        hidden: column.hide === 1,
      }));
      await props.onMoveColumn(pipeline, columnSortIndex(all, next, pipeline.column_key));
      setColumnOrder(null);
    },
    [byKey, columnOrder, columns, props],
  );

  const onDragEnd = useCallback(
    (event: DragEndEvent) => {
      const data = event.active.data.current as DndData | undefined;
      if (data?.kind === "column") void endColumnDrag(event);
      else void endCardDrag(event);
    },
    [endCardDrag, endColumnDrag],
  );

  const onDragCancel = useCallback(() => {
    setDrag(null);
    setPlace(null);
    setColumnOrder(null);
    if (!moving) setFrozen(null);
  }, [moving]);

  return (
    <DndContext
      sensors={sensors}
      collisionDetection={collisions}
      autoScroll={AUTO_SCROLL}
      onDragStart={onDragStart}
      onDragOver={onDragOver}
      onDragEnd={onDragEnd}
      onDragCancel={onDragCancel}
    >
      <div className={`board${drag ? " card-dragging" : ""}`} data-testid="board">
        <SortableContext
          items={orderedColumns.map((pipeline) => pipeline.column_key)}
          strategy={horizontalListSortingStrategy}
        >
          {orderedColumns.map((pipeline) => {
            const key = pipeline.column_key;
            return (
              <BoardColumn
                key={key}
                environmentId={environment.id}
                pipeline={pipeline}
                view={props.view}
                frozenItems={frozen?.[key]}
                collapsed={props.collapsed.has(key)}
                canEdit={props.canEdit}
                canManage={props.canManage}
                dragging={drag !== null}
                draggedId={drag && drag.source.columnKey === key ? drag.source.cardId : null}
                dropLine={place && place.columnKey === key ? place.index : null}
                register={register}
                onToggleCollapse={props.onToggleCollapse}
                onOpen={onOpen}
                onHover={prefetch.hover}
                onLeave={prefetch.leave}
                onCreateCard={props.onCreateCard}
                actions={props.actions}
              />
            );
          })}
        </SortableContext>
        {props.trailing}
      </div>
      <DragOverlay dropAnimation={null}>
        {drag ? <CardFace item={drag.item} columnColour={drag.colour} overlay /> : null}
      </DragOverlay>
    </DndContext>
  );
}
