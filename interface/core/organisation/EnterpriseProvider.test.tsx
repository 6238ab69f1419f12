import { QueryClient, QueryClientProvider } from "@tanstack/react-query";
import { act, renderHook } from "@testing-library/react";
import type { ReactElement, ReactNode } from "react";
import { MemoryRouter } from "react-router";
import { beforeEach, describe, expect, it, vi } from "vitest";
import { AuthProvider } from "../session/AuthProvider";
import { DialogProvider, useDialog } from "../shell/DialogProvider";
import { EnterpriseProvider, useEnterpriseContext } from "./EnterpriseProvider";
import type { Enterprise } from "./types";

const A: Enterprise = { id: 1, uuid: "11111111-1111-4111-8111-111111111111", name: "A" };
const B: Enterprise = { id: 2, uuid: "22222222-2222-4222-8222-222222222222", name: "B" };

function setup(path = "/") {
  window.history.replaceState(null, "", path);
  const queryClient = new QueryClient();
  const invalidate = vi.spyOn(queryClient, "invalidateQueries");
  const wrapper = ({ children }: { children: ReactNode }) => (
    <QueryClientProvider client={queryClient}>
      <DialogProvider>
        <MemoryRouter initialEntries={[path]}>
          <AuthProvider>
            <EnterpriseProvider>{children}</EnterpriseProvider>
          </AuthProvider>
        </MemoryRouter>
      </DialogProvider>
    </QueryClientProvider>
  );
  const hook = renderHook(() => ({ ...useEnterpriseContext(), dialogs: useDialog() }), {
    wrapper,
  });
  const invalidatedKeys = () =>
    invalidate.mock.calls.map(([filters]) => JSON.stringify(filters?.queryKey));
  return { hook, queryClient, invalidate, invalidatedKeys };
}

const stored = () => JSON.parse(sessionStorage.getItem("selectedEnterprise") ?? "null");

beforeEach(() => {
  sessionStorage.clear();
  localStorage.clear();
});

describe("EnterpriseProvider", () => {
  it("refuses to be used outside its provider", () => {
    vi.spyOn(console, "error").mockImplementation(() => {});
    expect(() => renderHook(() => useEnterpriseContext())).toThrow(
      "useEnterpriseContext deve ser usado dentro de EnterpriseProvider",
    );
  });

  it("starts from the stored selection", () => {
    sessionStorage.setItem("selectedEnterprise", JSON.stringify(A));
    expect(setup().hook.result.current.enterprise?.uuid).toBe(A.uuid);
  });

  it("applying stores the organisation and refreshes its scoped entries only when it changes", () => {
    const { hook, invalidate, invalidatedKeys } = setup();
    act(() => hook.result.current.applyEnterpriseState(A));
    expect(stored().uuid).toBe(A.uuid);
    expect(invalidatedKeys()).toEqual(['["folders","1"]', '["role","1"]']);
    invalidate.mockClear();
    act(() => hook.result.current.applyEnterpriseState({ ...A, name: "A2" }));
    expect(invalidate).not.toHaveBeenCalled();
    expect(hook.result.current.enterprise?.name).toBe("A2");
  });

  it("merges updates and patches cached membership lists by either id field", () => {
    const { hook, queryClient } = setup();
    queryClient.setQueryData(
      ["enterprises", "9"],
      [
        { enterprise: A },
        { enterprise_id: 1, enterprise: { ...A, id: undefined } },
        { enterprise: B },
      ],
    );
    act(() => hook.result.current.applyEnterpriseState(A));
    act(() => hook.result.current.updateEnterpriseContext({ name: "Renamed" }));
    expect(hook.result.current.enterprise?.name).toBe("Renamed");
    expect(stored().name).toBe("Renamed");
    const list = queryClient.getQueryData<Array<{ enterprise: Enterprise }>>(["enterprises", "9"]);
    expect(list?.map((entry) => entry.enterprise.name)).toEqual(["Renamed", "Renamed", "B"]);
  });

  it("clearing forgets the organisation and the environment", () => {
    const { hook } = setup();
    const cleared = vi.fn();
    window.addEventListener("vorn:clear-environment", cleared);
    sessionStorage.setItem("selectedEnvironment", JSON.stringify({ uuid: "e" }));
    act(() => hook.result.current.applyEnterpriseState(A));
    act(() => void hook.result.current.handleEnterpriseChange(null));
    expect(hook.result.current.enterprise).toBeNull();
    expect(sessionStorage.getItem("selectedEnterprise")).toBeNull();
    expect(sessionStorage.getItem("selectedEnvironment")).toBeNull();
    expect(cleared).toHaveBeenCalledTimes(1);
    window.removeEventListener("vorn:clear-environment", cleared);
  });

  describe("losing access", () => {
    const dialogTarget = (hook: ReturnType<typeof setup>["hook"]) =>
      (hook.result.current.dialogs.activeDialog?.content as ReactElement<{ target: string }>)
        .props.target;

    it("with a suggestion: it becomes current and the dialog leads to the same page there", () => {
      const { hook } = setup("/c/" + A.uuid + "/notes");
      act(() => hook.result.current.applyEnterpriseState(A));
      sessionStorage.setItem("selectedEnvironment", JSON.stringify({ uuid: "e" }));
      act(() => hook.result.current.loseAccess({ suggested: B }));
      expect(hook.result.current.enterprise?.uuid).toBe(B.uuid);
      expect(sessionStorage.getItem("selectedEnvironment")).toBeNull();
      expect(hook.result.current.isAccessLossPending).toBe(true);
      expect(hook.result.current.dialogs.activeDialog?.id).toBe("access-removed");
      expect(dialogTarget(hook)).toBe(`/c/${B.uuid}/notes`);
    });

    it("without one: the organisation is forgotten and the dialog leads to onboarding", () => {
      const { hook } = setup("/c/" + A.uuid);
      act(() => hook.result.current.applyEnterpriseState(A));
      act(() => hook.result.current.loseAccess({ suggested: null }));
      expect(hook.result.current.enterprise).toBeNull();
      expect(stored()).toBeNull();
      expect(dialogTarget(hook)).toBe("/onboarding");
    });

    it("the first loss wins, and nothing closes or replaces its dialog", () => {
      const { hook } = setup("/c/" + A.uuid);
      act(() => hook.result.current.applyEnterpriseState(A));
      act(() => {
        hook.result.current.loseAccess({ suggested: null });
        hook.result.current.loseAccess({ suggested: B });
      });
      expect(hook.result.current.enterprise).toBeNull();
      act(() => {
        hook.result.current.dialogs.openDialog({ id: "enterprise-unavailable", content: "x" });
        hook.result.current.dialogs.closeDialog();
      });
      expect(hook.result.current.dialogs.activeDialog?.id).toBe("access-removed");
      expect(dialogTarget(hook)).toBe("/onboarding");
    });
  });
});
