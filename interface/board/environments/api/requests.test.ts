import { beforeEach, describe, expect, it, vi } from "vitest";

const get = vi.fn();
const post = vi.fn();
vi.mock("../../../core/api/client", () => ({ api: { get, post } }));

const { createEnvironment, fetchEnvironmentMembers, moveFolder, searchCards } =
  await import("./requests");

const reply = (data: unknown) => Promise.resolve({ data });

beforeEach(() => {
  get.mockReset();
  post.mockReset();
});

describe("environment requests", () => {
  it("sends the old environment only when replacing the last one", async () => {
    const environment = { id: 5, uuid: "u-5", name: "Novo" };
    post.mockReturnValue(reply({ environment }));
    const base = {
      name: "Novo",
      userId: 1,
      enterpriseId: 2,
      photo: "",
      color: "#3b82f6",
      folderId: null,
    };
    await createEnvironment(base);
    await createEnvironment({ ...base, oldEnvironmentId: 4 });
    expect(post.mock.calls[0][1]).not.toHaveProperty("old_environment_id");
    expect(post.mock.calls[1][1]).toMatchObject({
      old_environment_id: 4,
      permission: "public",
      lead: true,
    });
  });

  it("reports a created environment the reply does not carry as a failure", async () => {
    post.mockReturnValue(reply({ message: "ok" }));
    await expect(
      createEnvironment({
        name: "x",
        userId: 1,
        enterpriseId: 2,
        photo: "",
        color: "",
        folderId: null,
      }),
    ).rejects.toMatchObject({ status: 500 });
  });

  it.each([
    ["a list", [{ id: 1, user: { id: "7", name: "Ana" }, role_environment: "owner" }]],
    ["permissions", { permissions: [{ id: 1, user: { id: 7 }, role_environment: "owner" }] }],
  ])("reads members from %s", async (_shape, body) => {
    get.mockReturnValue(reply(body));
    const members = await fetchEnvironmentMembers(3);
    expect(members.map((m) => [m.id, m.user.id, m.role_environment])).toEqual([[1, 7, "owner"]]);
  });

  it("moves a folder to the root with the text null", async () => {
    get.mockReturnValue(reply({}));
    await moveFolder(4, null);
    await moveFolder(4, 9);
    expect(get.mock.calls.map((call) => call[1].params.folder_to_id)).toEqual(["null", 9]);
  });

  it("pages the card search while the service names a next page", async () => {
    get.mockReturnValueOnce(
      reply({
        card: { data: [{ id: 1 }, { title: "no id" }], next_page_url: "x", current_page: 2 },
      }),
    );
    get.mockReturnValueOnce(reply({ card: { data: [], next_page_url: null, current_page: 3 } }));
    expect(await searchCards(1, "a", 2)).toEqual({ cards: [{ id: 1 }], nextPage: 3 });
    expect(await searchCards(1, "a", 3)).toEqual({ cards: [], nextPage: null });
  });
});
