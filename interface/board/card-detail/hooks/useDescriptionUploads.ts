// Files dropped, pasted or picked into the card's description: uploaded one after another with
// the editors' shared upload (POST /annotation/store-file with the card), each put into the
// document where it was dropped once the service has stored it. A later drop waits its turn
// instead of cutting a running upload short. Each file holds the page until it is done, and an
// upload still running when the detail closes is finished and saved all the same; a refused one
// (too large, a refused type) is told with the service's reason and puts nothing in.
import { useQueryClient } from "@tanstack/react-query";
import { useCallback, useMemo, useRef, useState } from "react";
import type { Editor, Point } from "slate";
import { createUploader, uploadEditorFile } from "../../../core/api/upload";
import { useAuth } from "../../../core/session/AuthProvider";
import { holdLeave } from "../../../core/shell/leaveGuard";
import { dropPlace, storedFileNode } from "../logic/document";

export interface UploadRow {
  key: number;
  name: string;
  /** Whole percent sent; null while waiting for its turn or before the first count. */
  percent: number | null;
  running: boolean;
}

interface Job {
  key: number;
  file: File;
  /** Shared by the files of one drop or paste. */
  place: ReturnType<typeof dropPlace>;
  /** The last file of its drop lets go of the place. */
  lastOfDrop: boolean;
  controller: AbortController;
  release: () => void;
}

let nextKey = 1;

export function useDescriptionUploads(
  editor: Editor,
  options: { cardId: number; onStored: () => void },
) {
  const queryClient = useQueryClient();
  const { user } = useAuth();
  const userId = user?.id ?? 0;
  const uploader = useMemo(() => createUploader(), []);
  const [rows, setRows] = useState<UploadRow[]>([]);
  const queue = useRef<Job[]>([]);
  const running = useRef(false);
  const latest = useRef(options);
  latest.current = options;

  const patchRow = useCallback((key: number, change: Partial<UploadRow>) => {
    setRows((list) => list.map((row) => (row.key === key ? { ...row, ...change } : row)));
  }, []);

  const finish = useCallback((job: Job) => {
    if (job.lastOfDrop) job.place.release();
    job.release();
    queue.current = queue.current.filter((entry) => entry !== job);
    setRows((list) => list.filter((row) => row.key !== job.key));
  }, []);

  const run = useCallback(async () => {
    if (running.current) return;
    running.current = true;
    try {
      for (let job = queue.current[0]; job; job = queue.current[0]) {
        patchRow(job.key, { running: true, percent: 0 });
        try {
          const stored = await uploadEditorFile(uploader, queryClient, {
            file: job.file,
            fileName: job.file.name,
            owner: { card_id: latest.current.cardId },
            userId,
            onProgress: (percent) => patchRow(job.key, { percent }),
            signal: job.controller.signal,
          });
          job.place.insert(storedFileNode(stored));
          latest.current.onStored();
        } catch {
          // Told by the shared upload (a cancellation is the user's own choice): nothing goes in.
        } finally {
          finish(job);
        }
      }
    } finally {
      running.current = false;
    }
  }, [finish, patchRow, queryClient, uploader, userId]);

  /** Queues files for the point they were dropped or pasted at (null: the document's end). */
  const add = useCallback(
    (files: readonly File[], at: Point | null) => {
      if (files.length === 0) return;
      const place = dropPlace(editor, at);
      for (const [index, file] of files.entries()) {
        const job: Job = {
          key: nextKey++,
          file,
          place,
          lastOfDrop: index === files.length - 1,
          controller: new AbortController(),
          release: holdLeave(),
        };
        queue.current.push(job);
        setRows((list) => [
          ...list,
          { key: job.key, name: file.name, percent: null, running: false },
        ]);
      }
      void run();
    },
    [editor, run],
  );

  /** Stops a running upload, or takes a waiting one out of the queue. */
  const cancel = useCallback(
    (key: number) => {
      const index = queue.current.findIndex((job) => job.key === key);
      if (index < 0) return;
      const job = queue.current[index];
      job.controller.abort();
      // The running one ends through its own request; a waiting one leaves at once.
      if (index > 0 || !running.current) finish(job);
    },
    [finish],
  );

  return { rows, add, cancel };
}
