// What card operations tell the open views through window events, beyond the live channel's own:
// a delete the service refused (the card comes back) and a move to another column or environment
// made from a dialog.
import type { CardPivot } from "./types";

/** `card-deleted` and `card-deleted-failed`: the card, its column and (on failure) its item. */
export interface CardDeletedDetail {
  card_id: number;
  pipeline_id: number | null;
  /** The item as the board held it, to put back at the head of its column. */
  item?: CardPivot | null;
}

/** `card-moved-environment`: the card now stands at the head of `toPipelineId`. */
export interface CardMovedEnvironmentDetail {
  cardId: number;
  fromPipelineId: number | null;
  toPipelineId: number;
  /** Fresher fields of the card, used when the board no longer holds it. */
  card?: Record<string, unknown>;
}
