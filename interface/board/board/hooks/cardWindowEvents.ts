// The board's answer to card operations made elsewhere in the window: a refused delete puts the
// item back at the head of its column (unless it is there already), and a move to another column
// or environment takes the item out wherever it is and puts it at the head of the target column
// when this board shows that column.
import type { BoardCacheOp } from "../../../core/work/boardCache";
import type { CardPivot } from "../../../core/work/types";
import { field, isRecord, readId } from "../../../core/work/values";

export function deleteFailedOp(detail: unknown): BoardCacheOp | null {
  const item = field(detail, "item");
  const pipelineId = readId(field(detail, "pipeline_id")) ?? readId(field(item, "pipeline_id"));
  if (!isRecord(item) || pipelineId === null) return null;
  return { kind: "insert", pipelineId, item: item as unknown as CardPivot, position: 0 };
}

export function movedEnvironmentOp(detail: unknown): BoardCacheOp | null {
  const cardId = readId(field(detail, "cardId"));
  const toPipelineId = readId(field(detail, "toPipelineId"));
  if (cardId === null || toPipelineId === null) return null;
  const card = field(detail, "card");
  return {
    kind: "move",
    cardId,
    toPipelineId,
    position: 0,
    fields: isRecord(card) ? card : undefined,
  };
}
