// File entries of the files tab, built from the files answer.
import type { FileRecord } from "../api/types";

export type FileKind = "image" | "video" | "audio" | "file";

export interface FileEntry {
  key: string;
  kind: FileKind;
  url: string;
  name: string;
  size: number;
  senderName: string;
  createdAt: string | null;
}

function kindOf(record: FileRecord): FileKind {
  if (record.kind === "image" || record.kind === "video" || record.kind === "audio") {
    return record.kind;
  }
  const head = (record.type ?? "").split("/")[0];
  return head === "image" || head === "video" || head === "audio" ? head : "file";
}

export function fileEntries(records: readonly FileRecord[]): FileEntry[] {
  const out: FileEntry[] = [];
  records.forEach((record, index) => {
    const url = record.url || record.path;
    if (!url) return;
    const lastPart = url.split("?")[0].split("/").filter(Boolean).pop();
    out.push({
      key: `${record.message?.id ?? "m"}-${index}-${url}`,
      kind: kindOf(record),
      url,
      name: record.name || lastPart || "Arquivo",
      size: record.size ?? 0,
      senderName: record.message?.sender?.name ?? record.sender?.name ?? "",
      createdAt: record.message?.created_at ?? record.created_at ?? null,
    });
  });
  return out;
}
