import { beforeEach, describe, expect, it, vi } from "vitest";

const byUuid = vi.fn();
const list = vi.fn();
const last = vi.fn();
const toast = vi.fn();
vi.mock("../organisation/api", () => ({
  fetchEnterprise: (uuid: string) => byUuid(uuid),
  fetchUserEnterprises: (userId: number) => list(userId),
}));
vi.mock("../session/api", () => ({ fetchLastEnterprise: () => last() }));
vi.mock("../shell/toast", () => ({ notify: { success: (t: string) => toast(t) } }));

const { chooseTarget } = await import("./StartRedirect");

const A = "3f2504e0-4f89-41d3-9a0c-0305e82c3301";
const B = "c56a4180-65aa-42ec-a945-5fd21dec0538";
const C = "7d444840-9dc0-11d1-b245-5ffdce74fad2";
const known: Record<string, { id: number; uuid: string }> = {
  [A]: { id: 1, uuid: A },
  [B]: { id: 2, uuid: B },
};
const notFound = { status: 404, message: "no" };

beforeEach(() => {
  sessionStorage.clear();
  toast.mockReset();
  byUuid.mockReset().mockImplementation(async (uuid: string) => {
    if (known[uuid]) return known[uuid];
    throw notFound;
  });
  list.mockReset().mockResolvedValue([]);
  last.mockReset().mockResolvedValue({ uuid: null, id: null });
});

describe("start-up choice of an organisation", () => {
  it.each([
    ["the stored selection when it answers", { stored: A }, {}, [], `/c/${A}`],
    [
      "stored one gone: falls to the last enterprise",
      { stored: C },
      { uuid: B, id: null },
      [],
      `/c/${B}`,
    ],
    ["last enterprise by uuid", {}, { uuid: A, id: null }, [], `/c/${A}`],
    [
      "last enterprise by numeric id in the list",
      {},
      { uuid: null, id: 2 },
      [
        { id: 1, uuid: A },
        { id: 2, uuid: B },
      ],
      `/c/${B}`,
    ],
    [
      "the list's default when nothing else is known",
      {},
      { uuid: null, id: null },
      [
        { id: 1, uuid: A },
        { id: 2, uuid: B, default: true },
      ],
      `/c/${B}`,
    ],
    [
      "the first of the list without a default",
      {},
      { uuid: null, id: null },
      [{ id: 1, uuid: A }],
      `/c/${A}`,
    ],
    [
      "last uuid unknown: the list decides",
      {},
      { uuid: C, id: null },
      [{ id: 2, uuid: B }],
      `/c/${B}`,
    ],
    ["no organisation at all: onboarding", {}, { uuid: null, id: null }, [], "/onboarding"],
  ])("%s", async (_label, { stored }: { stored?: string }, lastReply, enterprises, path) => {
    if (stored) sessionStorage.setItem("selectedEnterprise", JSON.stringify({ uuid: stored }));
    last.mockResolvedValue(lastReply);
    list.mockResolvedValue(enterprises);
    expect((await chooseTarget(9)).path).toBe(path);
    if (stored && !known[stored]) expect(sessionStorage.getItem("selectedEnterprise")).toBeNull();
  });

  it("an accepted invitation wins with its toast", async () => {
    last.mockResolvedValue({
      uuid: A,
      id: null,
      invite_accepted: true,
      invited_enterprise: { uuid: B, name: "X" },
    });
    expect((await chooseTarget(9)).path).toBe(`/c/${B}/`);
    expect(toast).toHaveBeenCalledWith("Convite aceito com sucesso!");
  });

  it("asks for the list at most once", async () => {
    last.mockResolvedValue({ uuid: null, id: 5 });
    await chooseTarget(9);
    expect(list).toHaveBeenCalledTimes(1);
  });

  it("a list the service does not have counts as none", async () => {
    list.mockRejectedValue(notFound);
    expect((await chooseTarget(9)).path).toBe("/onboarding");
  });

  it("a stored selection that got no answer is kept, and the failure passed on", async () => {
    sessionStorage.setItem("selectedEnterprise", JSON.stringify({ uuid: A }));
    byUuid.mockRejectedValue({ status: 500, message: "Network Error" });
    await expect(chooseTarget(9)).rejects.toMatchObject({ status: 500 });
    expect(sessionStorage.getItem("selectedEnterprise")).toContain(A);
    expect(last).not.toHaveBeenCalled();
  });

  it("any other failure is passed on to the page", async () => {
    list.mockRejectedValue({ status: 500, message: "boom" });
    await expect(chooseTarget(9)).rejects.toMatchObject({ status: 500 });
  });
});
