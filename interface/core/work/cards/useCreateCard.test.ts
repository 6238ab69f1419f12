// Creating a card in a column: the temporary card shows at once where it will land, takes the
// service's ids when the request answers, and a refusal leaves the board exactly as it was.
import { QueryClient } from "@tanstack/react-query";
import type { TFunction } from "i18next";
import { beforeEach, describe, expect, it, vi } from "vitest";
import { boardKeys } from "../../query/keys";
import { DEFAULT_BOARD_VIEW } from "../boardView";
import type { CardPivot } from "../types";
import { cardCreation } from "./useCreateCard";

const service = vi.hoisted(() => ({
  answer: null as unknown,
  sent: [] as unknown[],
  seen: [] as unknown[],
  watch: (): unknown => undefined,
}));
vi.mock("./requests", () => ({
  createCard: (card: unknown) => {
    service.sent.push(card);
    service.seen.push(service.watch());
    return service.answer === null
      ? Promise.reject({ status: 422, message: "Coluna inválida", errors: {} })
      : Promise.resolve(service.answer);
  },
  createPrivateCard: () => Promise.resolve({}),
}));
const toasts = vi.hoisted(() => [] as string[]);
vi.mock("../../shell/toast", () => ({
  notify: {
    success: (title: string) => toasts.push(`success ${title}`),
    error: (title: string, options?: { description?: string }) =>
      toasts.push(`error ${title} ${options?.description ?? ""}`),
  },
}));

const t = ((key: string) => key) as unknown as TFunction;
const KEY = boardKeys.snapshot(7, DEFAULT_BOARD_VIEW);
const environment = { id: 7, name: "Produto" };
const pipeline = { id: 1, name: "A fazer", color: "#6366f1" };

function seeded(lastPage: number): QueryClient {
  const client = new QueryClient();
  client.setQueryData(KEY, {
    pipelines: [
      {
        id: 1,
        name: "A fazer",
        sort: 0,
        hide: 0,
        cards: {
          data: [{ card_id: 5, card_pivot_id: 50, pipeline_id: 1, card: { id: 5, title: "A" } }],
          total: 1,
          current_page: 1,
          last_page: lastPage,
          next_cursor: null,
          has_more: lastPage > 1,
        },
      },
    ],
  });
  return client;
}

const titles = (client: QueryClient) =>
  (
    client.getQueryData<{ pipelines: { cards: { data: CardPivot[] } }[] }>(KEY)?.pipelines[0].cards
      .data ?? []
  ).map((item) => item.card?.title);

describe("creating a card in a column", () => {
  beforeEach(() => {
    service.sent.length = 0;
    service.seen.length = 0;
    toasts.length = 0;
  });

  it.each<[string, boolean, number, string[]]>([
    ["at the head", true, 1, ["Nova", "A"]],
    ["at the end of a column held whole", false, 1, ["A", "Nova"]],
    // Its place among pages not loaded is unknown: it is not drawn.
    ["at the end of a column with further pages", false, 2, ["A"]],
  ])("shows the temporary card %s while the request runs", async (_, top, lastPage, shown) => {
    const client = seeded(lastPage);
    service.answer = { cardId: 90, cardPivotId: 900, uuid: "u-90", item: null, pipelineData: null };
    service.watch = () => titles(client);
    await cardCreation(client, 2, t).inColumn({ environment, pipeline, title: "Nova", top });
    expect(service.seen).toEqual([shown]);
  });

  it("gives the temporary card the service's ids and sends the dialog's choices", async () => {
    const client = seeded(1);
    service.answer = { cardId: 90, cardPivotId: 900, uuid: "u-90", item: null, pipelineData: null };
    await cardCreation(client, 2, t).inColumn({
      environment,
      pipeline,
      title: "  Nova  ",
      description: "Detalhes",
      responsables: [{ id: 4, name: "Ana" }],
      dueDate: "2026-07-15 00:00:00",
      top: true,
      refreshBoard: true,
    });
    const first = client.getQueryData<{ pipelines: { cards: { data: CardPivot[] } }[] }>(KEY)
      ?.pipelines[0].cards.data[0];
    expect(first).toMatchObject({
      card_id: 90,
      card_pivot_id: 900,
      card: { id: 90, uuid: "u-90", title: "Nova", due_date: "2026-07-15 00:00:00" },
    });
    expect(first?.card?.responsable).toEqual([
      { user_id: 4, name: "Ana", user: { id: 4, name: "Ana" } },
    ]);
    expect(service.sent).toEqual([
      {
        title: "Nova",
        description: "Detalhes",
        userId: 2,
        pipelineId: 1,
        environmentId: 7,
        top: true,
        responsables: [4],
        dueDate: "2026-07-15 00:00:00",
        refreshBoard: true,
      },
    ]);
    expect(toasts).toEqual(["success task_created_successfully"]);
  });

  it("puts the board back exactly when the service refuses", async () => {
    const client = seeded(1);
    const before = client.getQueryData(KEY);
    service.answer = null;
    const created = await cardCreation(client, 2, t).inColumn({
      environment,
      pipeline,
      title: "Nova",
      top: true,
    });
    expect(created).toBeUndefined();
    expect(client.getQueryData(KEY)).toEqual(before);
    expect(toasts).toEqual(["error unable_to_create_a_card Coluna inválida"]);
  });
});
