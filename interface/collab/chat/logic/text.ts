// Message text: lines scanned for member mentions (longest names first), links and "@word".
import type { Message } from "../api/types";

export type Segment =
  | { kind: "text"; text: string }
  | { kind: "mention"; text: string; name: string }
  | { kind: "broadcast"; text: string }
  | { kind: "link"; text: string; url: string };

function escape(value: string): string {
  return value.replace(/[.*+?^${}()|[\]\\]/g, "\\$&");
}

// One pattern per list of names: a conversation's messages share the list, so the pattern is
// built once, not once per line.
const patterns = new WeakMap<readonly string[], RegExp>();

function mentionPattern(knownNames: readonly string[]): RegExp {
  const known = patterns.get(knownNames);
  if (known) return known;
  const names = [...new Set(knownNames.filter(Boolean))].sort((a, b) => b.length - a.length);
  const parts = [
    names.length ? `@(?:${names.map(escape).join("|")})` : null,
    "https?://\\S+",
    "@[\\p{L}\\p{N}_.-]+",
  ].filter((part): part is string => part !== null);
  const pattern = new RegExp(parts.join("|"), "gu");
  patterns.set(knownNames, pattern);
  return pattern;
}

export function segmentLine(line: string, knownNames: readonly string[]): Segment[] {
  const pattern = mentionPattern(knownNames);
  const out: Segment[] = [];
  let last = 0;
  for (const match of line.matchAll(pattern)) {
    const text = match[0];
    const at = match.index ?? 0;
    if (at > last) out.push({ kind: "text", text: line.slice(last, at) });
    if (text.startsWith("http")) out.push({ kind: "link", text, url: text });
    else if (/^@(all|todos)$/i.test(text)) out.push({ kind: "broadcast", text });
    else out.push({ kind: "mention", text, name: text.slice(1) });
    last = at + text.length;
  }
  if (last < line.length) out.push({ kind: "text", text: line.slice(last) });
  return out;
}

/** Distinct links of a text, trailing punctuation removed. */
export function linksOf(text: string | null | undefined): string[] {
  const out: string[] = [];
  for (const match of (text ?? "").matchAll(/https?:\/\/[^\s<>"]+/g)) {
    const url = match[0].replace(/[).,;!?]+$/, "");
    if (!out.includes(url)) out.push(url);
  }
  return out;
}

/** A quote of a replied message: 120 characters and "…". */
export function quoteText(text: string, limit = 120): string {
  return text.length > limit ? `${text.slice(0, limit)}…` : text;
}

export function systemText(message: Message): string | null {
  const system = message.system;
  if (!system) return null;
  const author = message.author?.name || "Alguém";
  const target = system.target?.name || "alguém";
  switch (system.kind) {
    case "member_added":
      return `${author} adicionou ${target} ao canal`;
    case "member_removed":
      return `${author} removeu ${target} do canal`;
    case "chat_renamed":
      return `${author} renomeou o canal para "${String(system.new_value ?? "")}"`;
    case "chat_description_updated":
      return `${author} atualizou a descrição do canal`;
    case "chat_visibility_updated":
      return `${author} mudou a visibilidade para ${system.new_value === "private" ? "privado" : "público"}`;
    default:
      return null;
  }
}
