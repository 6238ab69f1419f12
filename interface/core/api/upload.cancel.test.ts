// Cancelling or replacing an upload is not a failure: no error toast, and a cancellation (not a
// service error) reaches the caller. A small fake of the client stands in for the service.
import { QueryClient } from "@tanstack/react-query";
import { beforeEach, describe, expect, it, vi } from "vitest";

const post = vi.fn();
vi.mock("./client", () => ({ api: { post } }));
const toastError = vi.fn();
vi.mock("../shell/toast", () => ({ notify: { error: toastError } }));

const { createUploader, isUploadCancelled, uploadEditorFile } = await import("./upload");

/** A request that stays out until its signal aborts, then fails as the transport does. */
function pendingUntilAborted() {
  post.mockImplementation(
    (_path: string, _body: unknown, options: { signal: AbortSignal }) =>
      new Promise((_resolve, reject) =>
        options.signal.addEventListener("abort", () =>
          reject(Object.assign(new Error("canceled"), { code: "ERR_CANCELED" })),
        ),
      ),
  );
}

const file = new Blob(["x"]);
const editorUpload = (uploader: ReturnType<typeof createUploader>, signal?: AbortSignal) =>
  uploadEditorFile(uploader, new QueryClient(), {
    file,
    owner: { note_id: 1 },
    userId: 9,
    signal,
  });

beforeEach(() => {
  post.mockReset();
  toastError.mockReset();
});

describe("cancelling an upload", () => {
  it("an already-aborted signal sends nothing and reports no failure", async () => {
    const controller = new AbortController();
    controller.abort();
    const failure = await editorUpload(createUploader(), controller.signal).catch((e) => e);
    expect(isUploadCancelled(failure)).toBe(true);
    expect(post).not.toHaveBeenCalled();
    expect(toastError).not.toHaveBeenCalled();
  });

  it("aborting while it runs ends it as cancelled, without a toast", async () => {
    pendingUntilAborted();
    const controller = new AbortController();
    const running = editorUpload(createUploader(), controller.signal).catch((e) => e);
    controller.abort();
    expect(isUploadCancelled(await running)).toBe(true);
    expect(toastError).not.toHaveBeenCalled();
  });

  it("a newer upload replaces the running one, which ends as cancelled", async () => {
    pendingUntilAborted();
    const uploader = createUploader();
    const first = editorUpload(uploader).catch((e) => e);
    post.mockResolvedValueOnce({ data: { file: { url: "/f", name: "b" } } });
    await expect(editorUpload(uploader)).resolves.toEqual({ url: "/f", name: "b" });
    expect(isUploadCancelled(await first)).toBe(true);
    expect(toastError).not.toHaveBeenCalled();
  });

  it("a real failure is still told", async () => {
    post.mockRejectedValue(new Error("Network Error"));
    const failure = await editorUpload(createUploader()).catch((e) => e);
    expect(isUploadCancelled(failure)).toBe(false);
    expect(failure).toMatchObject({ status: 500, message: "Network Error" });
    expect(toastError).toHaveBeenCalledTimes(1);
  });

  it.each([
    ["a refusal the service explains", 413, "O arquivo grande.bin passa do limite de 50 MB."],
    ["a rejected type", 422, "Este tipo de arquivo não é aceito: setup.exe."],
    ["a failure to reach the service", undefined, undefined],
  ])("%s is told with its reason only when the service gave one", async (_, status, message) => {
    const failure =
      status === undefined
        ? new Error("Network Error")
        : Object.assign(new Error("Request failed"), {
            isAxiosError: true,
            response: { status, data: { message } },
          });
    post.mockRejectedValue(failure);
    await editorUpload(createUploader()).catch(() => undefined);
    expect(toastError).toHaveBeenCalledWith(
      "Ocorreu um erro ao enviar o arquivo.",
      message === undefined ? undefined : { description: message },
    );
  });
});
