// Files stored by the service for cards, notes and comments. The service hands them only to
// members of their organisation, so they are fetched through the client (with the session) and
// shown from a local object address; an address of anywhere else is never sent the session.
import { useEffect, useState } from "react";
import { http } from "./client";
import { toServiceError } from "./errors";

const STORED_FILE_PATH = "/annotation/files/";

/** The client path of a stored file's address, or null for an address that is not one. */
export function storedFilePath(url: string | null | undefined): string | null {
  if (!url) return null;
  let path: string;
  try {
    path = new URL(url, window.location.origin).pathname;
  } catch {
    return null;
  }
  const at = path.indexOf(`/api${STORED_FILE_PATH}`);
  if (at < 0) return null;
  const name = path.slice(at + 4 + STORED_FILE_PATH.length);
  return /^[A-Za-z0-9.]+$/.test(name) ? `${STORED_FILE_PATH}${name}` : null;
}

export async function fetchStoredFile(url: string, signal?: AbortSignal): Promise<Blob> {
  const path = storedFilePath(url);
  if (path === null) throw new Error(`not a stored file: ${url}`);
  try {
    const reply = await http.get<Blob>(path, { responseType: "blob", signal });
    return reply.data;
  } catch (failure) {
    throw toServiceError(failure);
  }
}

export interface StoredFileView {
  /** A local address of the file while the caller is mounted; null until it has arrived. */
  src: string | null;
  /** The service would not give it (gone, or not the caller's organisation's). */
  failed: boolean;
}

/** A stored file shown from a local address, with whether it could be fetched at all. */
export function useStoredFile(url: string | null | undefined): StoredFileView {
  const [view, setView] = useState<StoredFileView>({ src: null, failed: false });
  useEffect(() => {
    setView({ src: null, failed: false });
    if (!url || storedFilePath(url) === null) return undefined;
    const controller = new AbortController();
    let made: string | null = null;
    fetchStoredFile(url, controller.signal)
      .then((blob) => {
        made = URL.createObjectURL(blob);
        setView({ src: made, failed: false });
      })
      .catch(() => {
        if (!controller.signal.aborted) setView({ src: null, failed: true });
      });
    return () => {
      controller.abort();
      if (made) URL.revokeObjectURL(made);
    };
  }, [url]);
  return view;
}

/** A local address showing the stored file while the caller is mounted (null until loaded). */
export function useStoredFileUrl(url: string | null | undefined): string | null {
  return useStoredFile(url).src;
}

/** Fetches a stored file and hands it to the browser as a download named `name`. */
export async function downloadStoredFile(url: string, name: string): Promise<void> {
  const blob = await fetchStoredFile(url);
  const local = URL.createObjectURL(blob);
  const link = document.createElement("a");
  link.href = local;
  link.download = name;
  link.rel = "noopener";
  document.body.appendChild(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(local), 1000);
}
