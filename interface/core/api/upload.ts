// Multipart uploads with whole-percent progress. Starting a new upload on the same uploader
// aborts the one still running, so a user who picks another file does not race two requests.
import type { QueryClient } from "@tanstack/react-query";
import type { AxiosProgressEvent } from "axios";
import { fileKeys } from "../query/keys";
import { notify } from "../shell/toast";
import { api } from "./client";
import { isServiceError, toServiceError } from "./errors";

export interface UploadRequest {
  path: string;
  file: Blob;
  fileName?: string;
  /** Field of the file; "file" unless the endpoint names another. */
  fileField?: string;
  fields?: Record<string, string | number | Blob>;
  onProgress?: (percent: number) => void;
  signal?: AbortSignal;
}

/** min(100, round(sent / total × 100)), or null while either count is unknown. */
export function progressPercent(
  loaded: number | undefined,
  total: number | undefined,
): number | null {
  if (loaded === undefined || total === undefined || !(total > 0)) return null;
  return Math.min(100, Math.round((loaded / total) * 100));
}

export function buildUploadForm(request: UploadRequest): FormData {
  const form = new FormData();
  const field = request.fileField ?? "file";
  if (request.fileName !== undefined) form.append(field, request.file, request.fileName);
  else form.append(field, request.file);
  for (const [name, value] of Object.entries(request.fields ?? {})) {
    form.append(name, value instanceof Blob ? value : String(value));
  }
  return form;
}

/** Thrown instead of a failure when the upload was cancelled or replaced by a newer one. */
export class UploadCancelled extends Error {
  constructor() {
    super("upload cancelled");
    this.name = "UploadCancelled";
  }
}

export function isUploadCancelled(value: unknown): value is UploadCancelled {
  return value instanceof UploadCancelled;
}

export function createUploader() {
  let running: AbortController | null = null;

  async function upload<T>(request: UploadRequest): Promise<T> {
    // A caller that gave up before starting gets no request at all.
    if (request.signal?.aborted) throw new UploadCancelled();
    running?.abort();
    const controller = new AbortController();
    running = controller;
    const onCallerAbort = () => controller.abort();
    request.signal?.addEventListener("abort", onCallerAbort, { once: true });
    try {
      const reply = await api.post<T>(request.path, buildUploadForm(request), {
        headers: { "Content-Type": "multipart/form-data" },
        signal: controller.signal,
        onUploadProgress: (event: AxiosProgressEvent) => {
          const percent = progressPercent(event.loaded, event.total);
          if (percent !== null) request.onProgress?.(percent);
        },
      });
      return reply.data;
    } catch (failure) {
      if (controller.signal.aborted) throw new UploadCancelled();
      throw toServiceError(failure);
    } finally {
      request.signal?.removeEventListener("abort", onCallerAbort);
      if (running === controller) running = null;
    }
  }

  return { upload, abort: () => running?.abort() };
}

export const UPLOAD_FAILED_MESSAGE = "Ocorreu um erro ao enviar o arquivo.";

export interface StoredFile {
  url: string;
  name: string;
  [field: string]: unknown;
}

export type UploadOwner = { note_id: number } | { annotation_id: number } | { card_id: number };

/**
 * The rich-text editors' shared upload: the stored file comes back for the document, the
 * user's file list is refreshed, and a failure is told in a toast (and thrown).
 */
export async function uploadEditorFile(
  uploader: ReturnType<typeof createUploader>,
  queryClient: QueryClient,
  request: {
    file: Blob;
    fileName?: string;
    owner: UploadOwner;
    userId: number;
    onProgress?: (percent: number) => void;
    signal?: AbortSignal;
  },
): Promise<StoredFile> {
  try {
    const reply = await uploader.upload<{ file: StoredFile }>({
      path: "/annotation/store-file",
      file: request.file,
      fileName: request.fileName,
      fields: request.owner as Record<string, number>,
      onProgress: request.onProgress,
      signal: request.signal,
    });
    void queryClient.invalidateQueries({ queryKey: fileKeys.list(request.userId) });
    return reply.file;
  } catch (failure) {
    // Cancelling or picking another file is the user's choice, not a failure to report. A
    // refusal the service explains (too large, a refused type) carries its reason.
    if (!isUploadCancelled(failure)) {
      const refused = isServiceError(failure) && failure.status >= 400 && failure.status < 500;
      notify.error(UPLOAD_FAILED_MESSAGE, refused ? { description: failure.message } : undefined);
    }
    throw failure;
  }
}
