import { describe, expect, it } from "vitest";
import type { Environment, Folder } from "../../../core/work/types";
import type { SearchCard } from "../api/types";
import { cardDestination, cardPath, highlight, uniqueCards } from "./searchModel";

const labels = { myTasks: "Minhas tarefas", environment: "Ambiente", column: "Coluna" };
const vendas: Environment = { id: 3, uuid: "env-3", name: "Vendas", folder_id: 9 };
const names = {
  folders: [{ id: 9, name: "Comercial", environments: [], children: [] } as Folder],
  environments: [vendas],
  cards: [] as SearchCard[],
};

describe("global search", () => {
  it.each([
    ["Reunião de vendas", "REUNIAO", { before: "", match: "Reunião", after: " de vendas" }],
    ["Plano de ação", "acao", { before: "Plano de ", match: "ação", after: "" }],
    ["Plano", "", { before: "Plano", match: "", after: "" }],
    ["Plano", "xyz", { before: "Plano", match: "", after: "" }],
  ])("underlines the first match in %j of %j", (text, query, parts) => {
    expect(highlight(text, query)).toEqual(parts);
  });

  it("keeps one entry per card by uuid, else id", () => {
    const cards = [{ id: 1, uuid: "a" }, { id: 2, uuid: "a" }, { id: 3 }, { id: 3 }, { id: 4 }];
    expect(uniqueCards(cards).map((card) => card.id)).toEqual([1, 3, 4]);
  });

  it.each([
    [{ id: 1, private: 1 }, "Minhas tarefas"],
    [
      {
        id: 1,
        card_pivots: [{ environment: { id: 3, name: "Vendas" }, column: { name: "A fazer" } }],
      },
      "Comercial / Vendas / A fazer",
    ],
    [{ id: 1, environment_id: 77 }, "Ambiente / Coluna"],
    [
      { id: 1, private: true, parent_info_tree: [{ title: "Pai" }, { title: "Filho" }] },
      "Minhas tarefas / Pai / Filho",
    ],
    [{ id: 1, private: 1, parent_card_id: 40 }, "Minhas tarefas / #40"],
  ])("names the place of %j", (card, path) => {
    expect(cardPath(card as SearchCard, names, labels)).toBe(path);
  });

  it("opens a subtask through its top-level card, in its environment", () => {
    const subtask: SearchCard = {
      id: 8,
      uuid: "sub-8",
      parent_card_id: 5,
      parent_info_tree: [{ id: 5, uuid: "top-5", title: "Topo" }],
      card_pivots: [{ environment_id: 3 }],
    };
    expect(cardDestination(subtask, names, "E")).toEqual({
      kind: "environment",
      environment: vendas,
      path: "/c/E/e/env-3/t/top-5/k?open_subtask=sub-8",
    });
  });

  it("finds the environment by climbing loaded parents, and opens private cards in the inbox", () => {
    const parent: SearchCard = { id: 5, uuid: "top-5", card_pivots: [{ environment_id: 3 }] };
    const child: SearchCard = { id: 8, uuid: "sub-8", parent_card_id: 5 };
    const withParent = { ...names, cards: [parent] };
    expect(cardDestination(child, withParent, "E")).toMatchObject({
      kind: "environment",
      path: "/c/E/e/env-3/t/5/k?open_subtask=sub-8",
    });
    expect(cardDestination({ id: 2, uuid: "p-2", private: 1 }, names, "E")).toEqual({
      kind: "private",
      path: "/c/E/inbox?task_id=p-2",
    });
    expect(cardDestination({ id: 2, environment_id: 99 }, names, "E")).toEqual({
      kind: "unresolved",
    });
  });
});
