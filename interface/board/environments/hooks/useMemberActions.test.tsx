import { QueryClient, QueryClientProvider } from "@tanstack/react-query";
import { act, renderHook } from "@testing-library/react";
import type { ReactNode } from "react";
import { beforeEach, describe, expect, it, vi } from "vitest";
import type { EnvironmentMembership } from "../api/types";

const removeEnvironmentMember = vi.fn();
const toastError = vi.fn();
vi.mock("../api/requests", () => ({
  removeEnvironmentMember: (id: number) => removeEnvironmentMember(id),
  addEnvironmentMember: vi.fn(),
  changeMemberRight: vi.fn(),
}));
vi.mock("../../../core/shell/toast", () => ({ notify: { error: toastError, success: vi.fn() } }));

const { isLastOwner, useMemberActions } = await import("./useMemberActions");

const member = (id: number, role: string): EnvironmentMembership => ({
  id,
  user: { id, name: `U${id}` },
  role_environment: role,
});

let queryClient: QueryClient;
const wrapper = ({ children }: { children: ReactNode }) => (
  <QueryClientProvider client={queryClient}>{children}</QueryClientProvider>
);
const listKey = ["environment-members", "7"];

beforeEach(() => {
  queryClient = new QueryClient();
  vi.clearAllMocks();
});

describe("environment members", () => {
  it.each([
    [[member(1, "owner"), member(2, "edit")], 1, true],
    [[member(1, " OWNER "), member(2, "edit")], 1, true],
    [[member(1, "owner"), member(2, "owner")], 1, false],
    [[member(1, "owner"), member(2, "edit")], 2, false],
  ])("in %j, member %s is the last owner: %s", (members, id, last) => {
    expect(
      isLastOwner(
        members,
        members.find((m) => m.user.id === id)!,
      ),
    ).toBe(last);
  });

  it("refuses to remove the only owner before sending anything", async () => {
    const members = [member(1, "owner"), member(2, "edit")];
    queryClient.setQueryData(listKey, members);
    const { result } = renderHook(() => useMemberActions(7, true), { wrapper });
    await act(async () => expect(await result.current.remove(members[0])).toBe(false));
    expect(removeEnvironmentMember).not.toHaveBeenCalled();
    expect(toastError).toHaveBeenCalledWith("owner_cannot_be_removed");
    expect(queryClient.getQueryData(listKey)).toEqual(members);
  });

  it("removes a member at once and puts them back when the service refuses", async () => {
    const members = [member(1, "owner"), member(2, "edit")];
    queryClient.setQueryData(listKey, members);
    let refuse: (reason: unknown) => void = () => {};
    removeEnvironmentMember.mockReturnValue(new Promise((_, reject) => (refuse = reject)));
    const { result } = renderHook(() => useMemberActions(7, true), { wrapper });
    let outcome: Promise<boolean> = Promise.resolve(true);
    await act(async () => {
      outcome = result.current.remove(members[1]);
      await Promise.resolve();
    });
    expect(removeEnvironmentMember).toHaveBeenCalledWith(2);
    expect(
      queryClient.getQueryData<EnvironmentMembership[]>(listKey)?.map((m) => m.user.id),
    ).toEqual([1]);
    await act(async () => {
      refuse({ status: 500, message: "falhou" });
      expect(await outcome).toBe(false);
    });
    expect(queryClient.getQueryData(listKey)).toEqual(members);
    expect(toastError).toHaveBeenCalledWith("falhou");
  });

  it("sends nothing without the right to manage", async () => {
    const members = [member(1, "owner"), member(2, "edit")];
    queryClient.setQueryData(listKey, members);
    const { result } = renderHook(() => useMemberActions(7, false), { wrapper });
    await act(async () => expect(await result.current.remove(members[1])).toBe(false));
    expect(removeEnvironmentMember).not.toHaveBeenCalled();
  });
});
