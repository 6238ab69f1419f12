import { QueryClient, QueryClientProvider } from "@tanstack/react-query";
import { act, renderHook, waitFor } from "@testing-library/react";
import type { ReactNode } from "react";
import { beforeEach, describe, expect, it, vi } from "vitest";

const setTaskColumn = vi.fn();
const fetchTaskColumns = vi.fn();
const toastError = vi.fn();
vi.mock("./fieldRequests", () => ({
  setTaskColumn: (...args: unknown[]) => setTaskColumn(...args),
  fetchTaskColumns: () => fetchTaskColumns(),
  fetchHiddenEmpty: vi.fn(),
  hideEmptyFields: vi.fn(),
  showEmptyFields: vi.fn(),
}));
vi.mock("react-i18next", () => ({ useTranslation: () => ({ t: (key: string) => key }) }));
vi.mock("../../shell/toast", () => ({ notify: { error: toastError, success: vi.fn() } }));

const { useTaskColumns } = await import("./useFieldSwitches");

let queryClient: QueryClient;
const wrapper = ({ children }: { children: ReactNode }) => (
  <QueryClientProvider client={queryClient}>{children}</QueryClientProvider>
);

beforeEach(() => {
  queryClient = new QueryClient({ defaultOptions: { queries: { retry: false } } });
  vi.clearAllMocks();
});

describe("subtask-list column switch", () => {
  it.each([
    ["adds a column", 5, true, [3, 5]],
    ["removes one", 3, false, []],
  ])("%s at once and keeps it when the service agrees", async (_, inputId, shown, expected) => {
    let answer: () => void = () => {};
    setTaskColumn.mockReturnValue(new Promise<void>((resolve) => (answer = resolve)));
    fetchTaskColumns.mockResolvedValueOnce([3]).mockResolvedValue(expected);
    const { result } = renderHook(() => useTaskColumns(9), { wrapper });
    await waitFor(() => expect(result.current.chosen).toEqual([3]));
    let done: Promise<void> = Promise.resolve();
    act(() => {
      done = result.current.setShown(inputId, shown);
    });
    await waitFor(() => expect(result.current.chosen).toEqual(expected));
    expect(setTaskColumn).toHaveBeenCalledWith(9, inputId, shown);
    await act(async () => {
      answer();
      await done;
    });
    expect(result.current.chosen).toEqual(expected);
  });

  it("puts the columns back and says why when the service refuses", async () => {
    setTaskColumn.mockRejectedValue({ status: 403, message: "Sem permissão." });
    // The read that follows never answers: only putting the copy back shows the old choice.
    fetchTaskColumns.mockResolvedValueOnce([3]).mockReturnValue(new Promise(() => {}));
    const { result } = renderHook(() => useTaskColumns(9), { wrapper });
    await waitFor(() => expect(result.current.chosen).toEqual([3]));
    await act(() => result.current.setShown(5, true));
    expect(queryClient.getQueryData(["inputs", "task-columns", "9"])).toEqual([3]);
    expect(toastError).toHaveBeenCalledWith("Sem permissão.");
  });
});
