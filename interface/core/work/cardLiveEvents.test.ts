import { QueryClient } from "@tanstack/react-query";
import { afterEach, describe, expect, it, vi } from "vitest";
import { WINDOW_EVENTS, onWindowEvent } from "../live/windowEvents";
import { boardKeys, cardListKeys } from "../query/keys";
import type { BoardSnapshotData } from "./boardCache";
import { DEFAULT_BOARD_VIEW } from "./boardView";
import { cardEventHandlers } from "./cardLiveEvents";
import type { Pipeline } from "./types";

const ENV = 7;
const ME = 1;
const OTHER = 2;
const KEY = boardKeys.snapshot(ENV, DEFAULT_BOARD_VIEW);

function pipeline(id: number, ids: number[], total = ids.length): Pipeline {
  return {
    id,
    name: `p${id}`,
    sort: id,
    hide: 0,
    only_responsable_card: 0,
    column_key: `col-${id}`,
    cards: {
      data: ids.map((cardId) => ({
        card_id: cardId,
        pipeline_id: id,
        card: { id: cardId, uuid: `uuid-${cardId}`, title: `c${cardId}` },
      })),
      total,
      current_page: 1,
      last_page: 1,
      next_cursor: null,
      has_more: false,
    },
  };
}

function setUp(options: { ownCardsColumn?: number; seesColumnsWhole?: boolean } = {}) {
  const queryClient = new QueryClient();
  const board: BoardSnapshotData = {
    pipelines: [pipeline(1, [11, 12, 13]), pipeline(2, [21]), pipeline(3, [], 0)].map((p) =>
      p.id === options.ownCardsColumn ? { ...p, only_responsable_card: 1 } : p,
    ),
  };
  queryClient.setQueryData(KEY, board);
  const table = cardEventHandlers({
    queryClient,
    environmentId: ENV,
    userId: () => ME,
    seesColumnsWhole: () => options.seesColumnsWhole ?? true,
  });
  const raised: Array<[string, unknown]> = [];
  const stops = Object.values(WINDOW_EVENTS).map((name) =>
    onWindowEvent(name, (detail) => raised.push([name, detail])),
  );
  const drawn = () =>
    Object.fromEntries(
      queryClient
        .getQueryData<BoardSnapshotData>(KEY)!
        .pipelines.map((p) => [
          p.id,
          `${p.cards.data.map((i) => i.card_id).join(",")}|${p.cards.total}`,
        ]),
    );
  return { queryClient, table, raised, drawn, stop: () => stops.forEach((stop) => stop()) };
}

let current: ReturnType<typeof setUp> | null = null;
afterEach(() => current?.stop());

const UNCHANGED = { 1: "11,12,13|3", 2: "21|1", 3: "|0" };

describe("card events on the environment channel", () => {
  it.each<[string, string, Record<string, unknown>, Record<number, string>, string | null]>([
    [
      "a card created at the top lands first",
      "card.created",
      { actor_id: OTHER, pipeline_id: 2, top: true, card: { id: 30, title: "novo" } },
      { ...UNCHANGED, 2: "30,21|2" },
      WINDOW_EVENTS.cardCreatedRemote,
    ],
    [
      "a card created without top lands last (the dotted name too)",
      ".card.created",
      { actor_id: OTHER, pipeline_id: 2, card: { id: 30 } },
      { ...UNCHANGED, 2: "21,30|2" },
      WINDOW_EVENTS.cardCreatedRemote,
    ],
    [
      "a card already shown is not added twice",
      "card.created",
      { actor_id: OTHER, pipeline_id: 1, top: true, card: { id: 12 } },
      UNCHANGED,
      WINDOW_EVENTS.cardCreatedRemote,
    ],
    [
      "without pipeline_id nothing happens",
      "card.created",
      { actor_id: OTHER, card: { id: 30 } },
      UNCHANGED,
      null,
    ],
    [
      "a subtask leaves the board alone",
      "card.created",
      {
        actor_id: OTHER,
        pipeline_id: 1,
        card: { id: 30, parent_card_id: 11, parent: { uuid: "uuid-11" } },
      },
      UNCHANGED,
      null,
    ],
    [
      "a card moved to another column",
      "card.moved",
      {
        actor_id: OTHER,
        card_id: 12,
        from: { pipeline_id: 1 },
        to: { pipeline_id: 2, position: 1 },
        card: { id: 12 },
      },
      { 1: "11,13|2", 2: "21,12|2", 3: "|0" },
      WINDOW_EVENTS.cardMovedRemote,
    ],
    [
      "a card moved by another member to position 0 of the column already showing it is not duplicated",
      "card.moved",
      {
        actor_id: OTHER,
        card_id: 13,
        from: { pipeline_id: 1 },
        to: { pipeline_id: 1, position: 0 },
        card: { id: 13 },
      },
      { ...UNCHANGED, 1: "13,11,12|3" },
      WINDOW_EVENTS.cardMovedRemote,
    ],
    [
      "the older form (old/new pipeline ids, no position) lands at the end",
      "card.moved",
      { actor_id: OTHER, card_id: 11, old_pipeline_id: 1, new_pipeline_id: 3 },
      { 1: "12,13|2", 2: "21|1", 3: "11|1" },
      WINDOW_EVENTS.cardMovedRemote,
    ],
    [
      "a deleted card leaves its column",
      "card.deleted",
      { actor_id: OTHER, card_id: 21, pipeline_id: 2 },
      { ...UNCHANGED, 2: "|0" },
      WINDOW_EVENTS.cardDeleted,
    ],
    [
      "an update merges into the shown card",
      "card.updated",
      { actor_id: OTHER, pipeline_id: 1, card: { id: 11, uuid: "uuid-11", title: "renomeado" } },
      UNCHANGED,
      WINDOW_EVENTS.cardUpdated,
    ],
  ])("%s", (_name, event, data, expected, windowEvent) => {
    current = setUp();
    current.table[event]!(data);
    expect(current.drawn()).toEqual(expected);
    expect(current.raised.map(([name]) => name)).toEqual(windowEvent ? [windowEvent] : []);
  });

  it.each([
    ["card.created", { pipeline_id: 2, top: true, card: { id: 30 } }],
    ["card.moved", { card_id: 12, to: { pipeline_id: 2, position: 0 } }],
    ["card.deleted", { card_id: 21, pipeline_id: 2 }],
    ["card.updated", { pipeline_id: 1, card: { id: 11, title: "x" } }],
  ])("the user's own %s changes nothing", (event, data) => {
    current = setUp();
    const before = current.queryClient.getQueryData(KEY);
    current.table[event]!({ ...data, actor_id: ME });
    expect(current.queryClient.getQueryData(KEY)).toBe(before);
    expect(current.raised).toEqual([]);
  });

  it("an update carries the card patch and the new title reaches the cache", () => {
    current = setUp();
    current.table["card.updated"]!({
      actor_id: OTHER,
      card: { id: 11, title: "renomeado", priority: "Alta", secret_field: 1 },
    });
    const shown =
      current.queryClient.getQueryData<BoardSnapshotData>(KEY)!.pipelines[0].cards.data[0];
    expect(shown.card).toMatchObject({ id: 11, uuid: "uuid-11", title: "renomeado" });
    expect(current.raised[0][1]).toEqual({
      card_id: 11,
      id: 11,
      title: "renomeado",
      priority: "Alta",
    });
  });

  it("a subtask event refreshes the parent's lists instead", () => {
    current = setUp();
    const spy = vi.spyOn(current.queryClient, "invalidateQueries");
    current.table["card.deleted"]!({ actor_id: OTHER, card_id: 40, parent_card_id: 11 });
    const keys = spy.mock.calls.map(([filters]) => filters?.queryKey);
    expect(keys).toEqual(
      expect.arrayContaining([
        cardListKeys.subtasks(11),
        cardListKeys.checklist(11),
        ["cardDataV2", "uuid-11"],
      ]),
    );
    expect(current.drawn()).toEqual(UNCHANGED);
  });

  it("a field event marks the board entries stale", () => {
    current = setUp();
    current.table["input-card.updated"]!({ actor_id: OTHER, environment_id: ENV });
    expect(current.queryClient.getQueryState(KEY)?.isInvalidated).toBe(true);
  });
});

// Column 2 shows members only their own cards; ME lacks the right to see it whole.
describe("a column that shows members only their own cards", () => {
  const mine = [{ user: { id: ME } }];
  const theirs = [{ user: { id: OTHER } }];
  it.each<[string, string, Record<string, unknown>, boolean, Record<number, string>]>([
    [
      "another's new card stays off",
      "card.created",
      { actor_id: OTHER, pipeline_id: 2, card: { id: 30, responsable: theirs } },
      false,
      UNCHANGED,
    ],
    [
      "a new card of mine lands",
      "card.created",
      { actor_id: OTHER, pipeline_id: 2, card: { id: 30, responsable: mine } },
      false,
      { ...UNCHANGED, 2: "21,30|2" },
    ],
    [
      "with the right to see it whole, another's card lands",
      "card.created",
      { actor_id: OTHER, pipeline_id: 2, card: { id: 30, responsable: theirs } },
      true,
      { ...UNCHANGED, 2: "21,30|2" },
    ],
    [
      "another's card moved into it leaves the board",
      "card.moved",
      {
        actor_id: OTHER,
        card_id: 12,
        from: { pipeline_id: 1 },
        to: { pipeline_id: 2, position: 0 },
        card: { id: 12, responsable: theirs },
      },
      false,
      { ...UNCHANGED, 1: "11,13|2" },
    ],
    [
      "a card of mine handed to another leaves the board",
      "card.updated",
      { actor_id: OTHER, card: { id: 21, responsable: theirs } },
      false,
      { ...UNCHANGED, 2: "|0" },
    ],
    [
      "the service's word that a shown card is not mine takes it off",
      "card.moved",
      { actor_id: OTHER, card_id: 21, pipeline_id: 2, restricted: true },
      false,
      { ...UNCHANGED, 2: "|0" },
    ],
    [
      "the same word about a card not shown changes nothing",
      "card.updated",
      { actor_id: OTHER, card_id: 99, pipeline_id: 2, restricted: true },
      false,
      UNCHANGED,
    ],
    [
      "an update without responsible members changes nothing of the kind",
      "card.updated",
      { actor_id: OTHER, card: { id: 21, title: "novo" } },
      false,
      UNCHANGED,
    ],
  ])("%s", (_name, event, data, whole, expected) => {
    current = setUp({ ownCardsColumn: 2, seesColumnsWhole: whole });
    current.table[event]!(data);
    expect(current.drawn()).toEqual(expected);
  });
});
