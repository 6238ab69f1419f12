// The optimistic protocol of every operation family: the copies change at once, and a refused
// request puts every touched cache entry back exactly as it was before the toast.
import { QueryClient } from "@tanstack/react-query";
import type { TFunction } from "i18next";
import { beforeEach, describe, expect, it, vi } from "vitest";
import { onWindowEvent, WINDOW_EVENTS } from "../../live/windowEvents";
import { boardKeys, cardDetailKeys, cardListKeys, cardScopeKeys } from "../../query/keys";
import { DEFAULT_BOARD_VIEW } from "../boardView";
import { cardActions, type ActionCard } from "./useCardActions";

const failures = vi.hoisted(() => ({ refuse: true, onSend: (): void => undefined }));
const sent = vi.hoisted(() => [] as unknown[][]);
vi.mock("./requests", () => {
  const request =
    (name: string) =>
    (...args: unknown[]) => {
      sent.push([name, ...args]);
      failures.onSend();
      return failures.refuse
        ? Promise.reject({ status: 500, message: "Falhou", errors: {} })
        : Promise.resolve({});
    };
  return {
    finishCard: request("finish"),
    setCardPriority: request("priority"),
    setCardDates: request("dates"),
    addResponsible: request("add"),
    removeResponsible: request("remove"),
    deleteCard: request("delete"),
    handOverResponsibility: request("handOver"),
    moveCardToEnvironment: request("moveEnvironment"),
    moveUnderCard: request("moveUnder"),
  };
});
const toasts = vi.hoisted(() => [] as string[]);
vi.mock("../../shell/toast", () => ({
  notify: {
    success: (title: string) => toasts.push(`success ${title}`),
    error: (title: string, options?: { description?: string }) =>
      toasts.push(`error ${title} ${options?.description ?? ""}`),
  },
}));

const t = ((key: string, fallback?: string) => fallback ?? key) as unknown as TFunction;
const CARD = {
  id: 5,
  uuid: "0b5e7f40-1c1d-4c3b-9d89-9e1f3f5a6b7c",
  title: "Cartão",
  priority: "Alta",
  date_conclusion: null,
  progress: null,
  due_date: null,
  responsable: [{ id: 1, user_id: 9, name: "Ana", user: { id: 9, name: "Ana" } }],
};

function seeded(): QueryClient {
  const client = new QueryClient();
  client.setQueryData(boardKeys.snapshot(7, DEFAULT_BOARD_VIEW), {
    pipelines: [
      {
        id: 1,
        name: "A fazer",
        sort: 0,
        hide: 0,
        cards: {
          data: [
            { card_id: 5, card_pivot_id: 50, pipeline_id: 1, card: { ...CARD } },
            { card_id: 6, card_pivot_id: 60, pipeline_id: 1, card: { id: 6, title: "Outro" } },
          ],
          total: 2,
          current_page: 1,
          last_page: 1,
        },
      },
    ],
  });
  client.setQueryData(cardDetailKeys.of(CARD.uuid), { card: { ...CARD } });
  client.setQueryData([...cardListKeys.subtasks(3), "pending"], {
    pages: [{ data: [{ ...CARD, parent_card_id: 3 }], nextPage: null, total: 1 }],
    pageParams: [1],
  });
  client.setQueryData([...cardScopeKeys.inbox, 1], { pages: [{ data: [{ ...CARD }] }] });
  return client;
}

function snapshotOf(client: QueryClient) {
  return client
    .getQueryCache()
    .getAll()
    .map((q) => [JSON.stringify(q.queryKey), q.state.data] as const);
}

const card: ActionCard = { ...CARD };
const families: [string, (a: ReturnType<typeof cardActions>) => Promise<unknown>, string][] = [
  ["status", (a) => a.setStatus(card, "completed"), "error error_updating_task_status Falhou"],
  ["priority", (a) => a.setPriority(card, "Baixa"), "error Erro ao atualizar a prioridade Falhou"],
  ["due date", (a) => a.setDueDate(card, new Date(2026, 5, 5)), "error error_updating_date Falhou"],
  [
    "responsible",
    (a) => a.toggleResponsible(card, { id: 11, name: "Bia" }, 1),
    "error error_allocating_responsible_task Falhou",
  ],
  ["delete", (a) => a.remove(card), "error Erro ao excluir a tarefa Falhou"],
  [
    "hand over",
    (a) => a.handOver(card, [{ id: 11, name: "Bia" }]),
    "error responsible_updated_error Falhou",
  ],
  [
    "move to another environment",
    (a) =>
      a.moveToEnvironment(card, {
        environmentId: 8,
        pipelineId: 30,
        fromPipelineId: 1,
        copyData: true,
        copyFiles: false,
      }),
    "error Falha ao mover tarefa Falhou",
  ],
  ["move under a card", (a) => a.moveUnder(card, 6), "error Falha ao mover tarefa Falhou"],
];

describe("card actions", () => {
  beforeEach(() => {
    failures.refuse = true;
    failures.onSend = () => undefined;
    sent.length = 0;
    toasts.length = 0;
  });

  it.each(families)(
    "%s: a failure restores every touched entry, then toasts",
    async (_, run, toast) => {
      const client = seeded();
      const before = snapshotOf(client);
      // The copies have changed when the request leaves.
      let during: ReturnType<typeof snapshotOf> = [];
      failures.onSend = () => {
        during = snapshotOf(client);
      };
      await run(cardActions(client, t));
      expect(during.length).toBe(before.length);
      const same = (a: unknown, b: unknown) => JSON.stringify(a) === JSON.stringify(b);
      expect(during.some(([key, data]) => !same(before.find(([k]) => k === key)?.[1], data))).toBe(
        true,
      );
      const after = snapshotOf(client);
      expect(after.length).toBe(before.length);
      for (const [key, data] of before) {
        const restored = after.find(([k]) => k === key);
        expect(restored?.[1], key).toEqual(data);
      }
      expect(toasts).toEqual([toast]);
    },
  );

  it("patches every copy and keeps it when the service accepts", async () => {
    failures.refuse = false;
    const client = seeded();
    await cardActions(client, t).setStatus(card, "in_progress");
    const detail = client.getQueryData<{ card: Record<string, unknown> }>(
      cardDetailKeys.of(CARD.uuid),
    );
    expect(detail?.card.progress).toEqual(
      expect.stringMatching(/^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d$/),
    );
    const subtasks = client.getQueryData<{ pages: { data: Record<string, unknown>[] }[] }>([
      ...cardListKeys.subtasks(3),
      "pending",
    ]);
    expect(subtasks?.pages[0].data[0].progress).toBe(detail?.card.progress);
    expect(sent[0]).toEqual(["finish", 5, null, detail?.card.progress]);
    expect(toasts).toEqual(["success task_in_progress_successfully"]);
  });

  it("choosing the card's own priority clears it", async () => {
    failures.refuse = false;
    const client = seeded();
    await cardActions(client, t).setPriority(card, "alta");
    expect(sent[0]).toEqual(["priority", 5, null, null]);
    const detail = client.getQueryData<{ card: Record<string, unknown> }>(
      cardDetailKeys.of(CARD.uuid),
    );
    expect(detail?.card.priority).toBeNull();
  });

  it("moves a card away from every copy and tells the open views where it went", async () => {
    failures.refuse = false;
    const client = seeded();
    const moved: unknown[] = [];
    const listener = (event: Event) => moved.push((event as CustomEvent).detail);
    window.addEventListener("card-moved-environment", listener);
    await cardActions(client, t).moveToEnvironment(
      { ...card, parent_card_id: 3 },
      { environmentId: 8, pipelineId: 30, fromPipelineId: 1, copyData: false, copyFiles: true },
    );
    window.removeEventListener("card-moved-environment", listener);
    // A subtask goes through the subtask request and leaves its parent's list.
    expect(sent).toEqual([
      [
        "moveEnvironment",
        {
          cardId: 5,
          pipelineId: 30,
          environmentId: 8,
          isSubtask: true,
          copyData: false,
          copyFiles: true,
        },
      ],
    ]);
    const subtasks = client.getQueryData<{ pages: { data: unknown[] }[] }>([
      ...cardListKeys.subtasks(3),
      "pending",
    ]);
    expect(subtasks?.pages[0].data).toEqual([]);
    const board = JSON.stringify(client.getQueryData(boardKeys.snapshot(7, DEFAULT_BOARD_VIEW)));
    expect(board).not.toContain("Cartão");
    expect(moved).toEqual([{ cardId: 5, fromPipelineId: 1, toPipelineId: 30 }]);
    expect(toasts).toEqual(["success Tarefa movida com sucesso!"]);
  });

  it.each<[string, (a: ReturnType<typeof cardActions>) => Promise<unknown>, number[]]>([
    [
      "to another environment",
      (a) =>
        a.moveToEnvironment(
          { ...card, parent_card_id: 3 },
          { environmentId: 8, pipelineId: 30, fromPipelineId: 1, copyData: true, copyFiles: true },
        ),
      [5, 3],
    ],
    ["under another card", (a) => a.moveUnder({ ...card, parent_card_id: 3 }, 6), [5, 3, 6]],
  ])(
    "a move %s has the open details of the card and of its parents read again",
    async (_, run, refreshed) => {
      failures.refuse = false;
      const client = seeded();
      const detailOf = (id: number) =>
        cardDetailKeys.of(`0b5e7f40-1c1d-4c3b-9d89-9e1f3f5a6b0${id}`);
      for (const id of [3, 6, 7])
        client.setQueryData(detailOf(id), { card: { id, title: "Outro" } });
      await run(cardActions(client, t));
      const stale = (key: readonly unknown[]) => client.getQueryState(key)?.isInvalidated;
      expect(stale(cardDetailKeys.of(CARD.uuid))).toBe(true);
      for (const id of [3, 6, 7])
        expect(stale(detailOf(id)), `card ${id}`).toBe(refreshed.includes(id));
    },
  );

  it.each<[string, unknown, string]>([
    ["the service's message", { status: 422, message: "Sem acesso", errors: {} }, "Sem acesso"],
    ["the service's error text", { error: "Coluna de outro ambiente" }, "Coluna de outro ambiente"],
    ["nothing usable", new Error("rede"), "Erro ao mover tarefa."],
  ])("a refused move explains itself with %s", async (_, error, description) => {
    const client = seeded();
    failures.onSend = () => {
      throw error;
    };
    await cardActions(client, t).moveUnder(card, 6);
    expect(toasts).toEqual([`error Falha ao mover tarefa ${description}`]);
  });

  it.each([
    ["refused", true, ["card-deleted 5 1 -", "card-deleted-failed 5 1 50"]],
    ["accepted", false, ["card-deleted 5 1 -"]],
  ])("a delete %s is told to the open views", async (_, refuse, expected) => {
    failures.refuse = refuse;
    const raised: string[] = [];
    const stops = [WINDOW_EVENTS.cardDeleted, WINDOW_EVENTS.cardDeletedFailed].map((name) =>
      onWindowEvent<{ card_id: number; pipeline_id: number; item?: { card_pivot_id: number } }>(
        name,
        (d) => raised.push(`${name} ${d.card_id} ${d.pipeline_id} ${d.item?.card_pivot_id ?? "-"}`),
      ),
    );
    await cardActions(seeded(), t).remove(card);
    stops.forEach((stop) => stop());
    expect(raised).toEqual(expected);
  });
});
