import { describe, expect, it } from "vitest";
import { readBoardSnapshot, readColumnPage } from "./board";
import { isEmojiPhoto, readEnvironmentAnswer, readFolderTree } from "./environment";

const UUID = "3f6c1b9e-2a4d-4c8e-9b1a-7d2e5f8a0c11";
const record = { id: "7", uuid: UUID, name: "Vendas" };

describe("the environment-by-uuid answer", () => {
  it.each([
    ["the record itself", record],
    ["a list led by it", [record, { id: 8, uuid: "x", name: "other" }]],
    ["environment: record", { environment: record }],
    ["environment: list", { environment: [record] }],
    ["environment under 0", { environment: { 0: record } }],
    ["environment under environment", { environment: { environment: record } }],
    ["a keyed first element", { 0: record }],
  ])("reads %s", (_shape, answer) => {
    expect(readEnvironmentAnswer(answer)).toMatchObject({ id: 7, uuid: UUID, name: "Vendas" });
  });

  it.each([
    ["no uuid", { id: 7, name: "Vendas" }],
    ["an empty uuid", { id: 7, uuid: " ", name: "Vendas" }],
    ["no name", { id: 7, uuid: UUID }],
    ["a non-numeric id", { id: "seven", uuid: UUID, name: "Vendas" }],
    ["a fractional id", { id: 7.5, uuid: UUID, name: "Vendas" }],
    ["nothing", null],
    ["an empty list", []],
    ["environment: null", { environment: null }],
  ])("treats %s as not found", (_shape, answer) => {
    expect(readEnvironmentAnswer(answer)).toBeNull();
  });

  it("carries the breadcrumb from beside the record, the record's own winning", () => {
    const trail = [{ id: 3, name: "Comercial", type: "FOLDER" }];
    expect(readEnvironmentAnswer({ environment: record, breadcrumb: trail })?.breadcrumb).toEqual(
      trail,
    );
    const own = [{ id: 4, name: "Own", type: "FOLDER" }];
    expect(
      readEnvironmentAnswer({ environment: { ...record, breadcrumb: own }, breadcrumb: trail })
        ?.breadcrumb,
    ).toEqual(own);
  });

  it.each([
    [{ card_painel_size: "modal" }, "modal"],
    [{ user_preferences: { card_painel_size: "full" } }, "full"],
    [{ user_permission: { role_environment: "edit", card_painel_size: "modal" } }, "modal"],
    [{ card_painel_size: null, user_preferences: { card_painel_size: "full" } }, "full"],
    [{ card_painel_size: "huge" }, "sidebar"],
    [{}, "sidebar"],
  ])("resolves the card panel size of %j", (extra, size) => {
    expect(readEnvironmentAnswer({ ...record, ...extra })?.card_painel_size).toBe(size);
  });
});

describe("the folder tree", () => {
  it("reads nested folder entries and drops broken environments", () => {
    const tree = readFolderTree({
      folders: [
        {
          folder: {
            id: "2",
            name: "Comercial",
            emoji: "💼",
            environments: [record, { id: 9, name: "no uuid" }],
            children: [{ folder: { id: 5, name: "Leads", environments: null } }],
          },
        },
        { folder: { name: "no id" } },
      ],
      environments: [{ ...record, id: 10 }, "junk"],
    });
    expect(tree.folders).toHaveLength(1);
    const comercial = tree.folders[0].folder;
    expect(comercial).toMatchObject({ id: 2, name: "Comercial", emoji: "💼" });
    expect(comercial.environments.map((env) => env.id)).toEqual([7]);
    expect(comercial.children[0].folder).toMatchObject({ id: 5, environments: [], children: [] });
    expect(tree.environments.map((env) => env.id)).toEqual([10]);
  });

  it("reads a missing answer as an empty tree", () => {
    expect(readFolderTree(undefined)).toEqual({ folders: [], environments: [] });
  });
});

describe("environment photos", () => {
  it.each([
    ["🚀", true],
    ["https://cdn/x.png", false],
    ["/storage/x.png", false],
    ["", false],
    [null, false],
  ])("%j is an emoji: %s", (photo, emoji) => expect(isEmojiPhoto(photo)).toBe(emoji));
});

describe("board snapshots", () => {
  const column = (id: number, sort: unknown, extra: object = {}) => ({
    id,
    name: `c${id}`,
    sort,
    cards: { data: [{ card_id: id * 10, card: { id: id * 10 } }], total: 5 },
    ...extra,
  });

  it.each([
    ["pipelines", { pipelines: [column(2, 1), column(1, 0)] }],
    ["columns", { columns: [column(2, 1), column(1, 0)] }],
    ["a bare list", [column(2, 1), column(1, 0)]],
  ])("reads the %s shape in column order", (_shape, answer) => {
    const pipelines = readBoardSnapshot(answer);
    expect(pipelines.map((p) => [p.id, p.column_key, p.cards.total])).toEqual([
      [1, "col-1", 5],
      [2, "col-2", 5],
    ]);
  });

  it("fills what a column leaves out", () => {
    const [pipeline] = readBoardSnapshot([
      { id: "3", name: "Sem ordem", hide: "1", cards: [{ card_id: "30" }], total_cards: 40 },
    ]);
    expect(pipeline).toMatchObject({
      id: 3,
      sort: 0,
      hide: 1,
      only_responsable_card: 0,
      cards: { total: 40, current_page: 1, last_page: 1 },
    });
    expect(pipeline.cards.data[0].card_id).toBe(30);
    expect(readBoardSnapshot({ nothing: true })).toEqual([]);
  });

  it("keeps an optimistic column's client key", () => {
    const [pipeline] = readBoardSnapshot([{ id: 99, client_key: 1700000000000, cards: [] }]);
    expect(pipeline.column_key).toBe("col-1700000000000");
  });

  it("pages a column", () => {
    const page = readColumnPage(
      { card_pivot: { data: [{ card_id: 1 }], total: "30", current_page: 1, last_page: 3 } },
      4,
    );
    expect(page).toMatchObject({ pipelineId: 4, total: 30, has_more: true, next_cursor: null });
    expect(readColumnPage({}, 4)).toMatchObject({ cards: [], total: 0, has_more: false });
  });
});
