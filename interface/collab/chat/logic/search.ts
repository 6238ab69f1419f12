// The results page: excerpts around the match, page links, and the global merge of groups.
import type { SearchGroup, SearchMessage, SearchResult } from "../api/types";

export const RESULTS_PER_PAGE = 20;

export function isGroup(result: SearchResult): result is SearchGroup {
  const kind = (result as { result_type?: unknown }).result_type;
  if (kind !== undefined) return kind === "chat";
  return "chat_id" in result && !("id" in result);
}

export function resultText(result: SearchMessage): string {
  if (typeof result.message === "string") return result.message;
  if (typeof result.content === "string") return result.content;
  return result.content?.text ?? "";
}

export type ExcerptPart = { text: string; match: boolean };

/** A text up to 200 characters whole; else 100 characters either side of the first match. */
export function excerpt(text: string, query: string): string {
  if (text.length <= 200) return text;
  const at = query ? text.toLowerCase().indexOf(query.toLowerCase()) : -1;
  if (at < 0) return `${text.slice(0, 200)}...`;
  const start = Math.max(0, at - 100);
  const end = Math.min(text.length, at + query.length + 100);
  return `${start > 0 ? "..." : ""}${text.slice(start, end)}${end < text.length ? "..." : ""}`;
}

/** Every match highlighted, whatever the letter case. */
export function highlight(text: string, query: string): ExcerptPart[] {
  if (!query) return [{ text, match: false }];
  const parts: ExcerptPart[] = [];
  const lower = text.toLowerCase();
  const needle = query.toLowerCase();
  let from = 0;
  for (let at = lower.indexOf(needle); at >= 0; at = lower.indexOf(needle, from)) {
    if (at > from) parts.push({ text: text.slice(from, at), match: false });
    parts.push({ text: text.slice(at, at + needle.length), match: true });
    from = at + needle.length;
  }
  if (from < text.length) parts.push({ text: text.slice(from), match: false });
  return parts;
}

/** Page links; "…" marks a gap. */
export function pageLinks(current: number, last: number): Array<number | "…"> {
  if (last <= 5) return Array.from({ length: last }, (_, i) => i + 1);
  if (current <= 3) return [1, 2, 3, 4, "…", last];
  if (current >= last - 2) return [1, "…", last - 3, last - 2, last - 1, last];
  return [1, "…", current - 1, current, current + 1, "…", last];
}

export interface LabelledResult extends SearchMessage {
  chatId: number;
  chatName: string;
  chatKind: string;
}

/** The merged messages of every group, newest first, without empty texts. */
export function mergeGlobal(
  groups: ReadonlyArray<{ group: SearchGroup; messages: SearchMessage[] }>,
  registry: (chatId: number) => { name?: string; kind?: string } | null,
): LabelledResult[] {
  const merged = groups.flatMap(({ group, messages }) => {
    const known = registry(group.chat_id);
    return messages.map((message) => ({
      ...message,
      chatId: group.chat_id,
      chatName: known?.name || group.chat_name || "Conversa",
      chatKind: known?.kind || group.chat_type || "direct",
    }));
  });
  return merged
    .filter((message) => resultText(message).trim() !== "")
    .sort((a, b) => new Date(b.created_at ?? 0).getTime() - new Date(a.created_at ?? 0).getTime());
}
