// Request functions of a card's comments: list, write and edit (multipart, with attachments and
// upload progress in whole percent), delete.
import { api } from "../../../core/api/client";
import { progressPercent } from "../../../core/api/upload";
import { bodyOf } from "../../../core/api/request";
import { field, isRecord } from "../../../core/work/values";
import type { CardComment } from "./types";

export const COMMENTS_STALE_MS = 30_000;

export async function fetchComments(
  userId: number,
  cardId: number,
  enterpriseId: number,
  signal?: AbortSignal,
): Promise<CardComment[]> {
  const body = await bodyOf(
    api.get<unknown>(`/comments/${userId}/${cardId}/${enterpriseId}`, { signal }),
  );
  const list = Array.isArray(body) ? body : field(body, "comments");
  return (Array.isArray(list) ? list.filter(isRecord) : []) as unknown as CardComment[];
}

function multipart(onProgress?: (percent: number) => void) {
  return {
    headers: { "Content-Type": "multipart/form-data" },
    onUploadProgress: (event: { loaded?: number; total?: number }) => {
      const percent = progressPercent(event.loaded, event.total);
      if (percent !== null) onProgress?.(percent);
    },
  };
}

export async function createComment(
  form: FormData,
  onProgress?: (percent: number) => void,
): Promise<CardComment | null> {
  const body = await bodyOf(api.post<unknown>("/comments", form, multipart(onProgress)));
  const comment = field(body, "comment");
  return isRecord(comment) ? (comment as unknown as CardComment) : null;
}

export function updateComment(id: number, form: FormData, onProgress?: (percent: number) => void) {
  return bodyOf(api.post<unknown>(`/comments/${id}?_method=PUT`, form, multipart(onProgress)));
}

export function deleteComment(id: number) {
  return bodyOf(api.delete<unknown>(`/comments/${id}`));
}
