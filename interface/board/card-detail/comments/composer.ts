// The comment composer's rules: when a comment may be sent, which mentions it carries and how
// they travel (a new comment sends each as the JSON text of a mention record, an edit as the bare
// user id), the "@" suggestions, and how a comment's text is split into text, mentions and links.
import type { CommentAttachment, MentionCandidate } from "./types";

export const MENTION_SUGGESTIONS = 8;

export interface ChosenMention {
  user_id: number | "all";
  value: string;
  /** A random 10-character token of the mention record. */
  id: string;
}

/** The translation key of what stops a comment from being sent, or null when it may go. */
export function composerProblem(text: string, fileCount: number): "write_a_comment" | null {
  return text.trim() === "" && fileCount === 0 ? "write_a_comment" : null;
}

const TOKEN_LETTERS = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";

export function mentionToken(random: () => number = Math.random): string {
  let token = "";
  for (let i = 0; i < 10; i += 1)
    token += TOKEN_LETTERS[Math.floor(random() * TOKEN_LETTERS.length)];
  return token;
}

/** The chosen mentions still written in the text ("@" + name), each person once. */
export function mentionsInText(text: string, chosen: readonly ChosenMention[]): ChosenMention[] {
  const seen = new Set<string>();
  return chosen.filter((m) => {
    const key = String(m.user_id);
    if (seen.has(key) || !text.includes(`@${m.value}`)) return false;
    seen.add(key);
    return true;
  });
}

/** One `mentions[]` entry of a new comment. */
export function createMentionEntry(m: ChosenMention): string {
  return JSON.stringify({ type: "mention", value: m.value, user_id: m.user_id, id: m.id });
}

/** One `mentions[]` entry of an edit. */
export function editMentionEntry(m: ChosenMention): string {
  return String(m.user_id);
}

export interface NewCommentForm {
  text: string;
  cardId: number;
  enterpriseId: number;
  user: { id: number; name: string };
  files: readonly File[];
  mentions: readonly ChosenMention[];
}

export function buildCreateForm(input: NewCommentForm): FormData {
  const form = new FormData();
  form.append("comment", input.text);
  form.append("name_user", input.user.name);
  form.append("user_id", String(input.user.id));
  form.append("card_id", String(input.cardId));
  form.append("enterprise_id", String(input.enterpriseId));
  for (const file of input.files) form.append("attachments[]", file, file.name);
  for (const m of mentionsInText(input.text, input.mentions))
    form.append("mentions[]", createMentionEntry(m));
  return form;
}

export interface EditCommentForm {
  text: string;
  files: readonly File[];
  deleteAttachments: readonly number[];
  mentions: readonly ChosenMention[];
}

export function buildEditForm(input: EditCommentForm): FormData {
  const form = new FormData();
  form.append("comment", input.text);
  for (const file of input.files) form.append("attachments[]", file, file.name);
  for (const id of input.deleteAttachments) form.append("delete_attachments[]", String(id));
  for (const m of mentionsInText(input.text, input.mentions))
    form.append("mentions[]", editMentionEntry(m));
  return form;
}

/** The "@…" being typed just before the caret: where it starts and the text after the "@". */
export function mentionQuery(text: string, caret: number): { start: number; query: string } | null {
  const before = text.slice(0, caret);
  const match = /(^|\s)@([\p{L}\p{N}_]*)$/u.exec(before);
  if (!match) return null;
  return { start: caret - match[2].length - 1, query: match[2] };
}

function folded(text: string): string {
  return text.normalize("NFD").replace(/\p{M}/gu, "").toLowerCase();
}

/** Up to eight members whose name or alias contains the typed text. */
export function suggestMentions(
  users: readonly MentionCandidate[],
  query: string,
): MentionCandidate[] {
  const wanted = folded(query);
  return users
    .filter((u) => folded(u.name).includes(wanted) || folded(u.alias ?? "").includes(wanted))
    .slice(0, MENTION_SUGGESTIONS);
}

/** The text with the chosen member's mention in place of the "@…" being typed. */
export function insertMention(
  text: string,
  at: { start: number; query: string },
  name: string,
): { text: string; caret: number } {
  const inserted = `@${name} `;
  const end = at.start + 1 + at.query.length;
  return {
    text: text.slice(0, at.start) + inserted + text.slice(end),
    caret: at.start + inserted.length,
  };
}

export type Segment = { kind: "text" | "mention" | "link"; text: string };

const LINK = /\bhttps?:\/\/[^\s<>"']+|\bwww\.[^\s<>"']+/gu;

function linkSegments(text: string): Segment[] {
  const out: Segment[] = [];
  let last = 0;
  for (const match of text.matchAll(LINK)) {
    const at = match.index ?? 0;
    if (at > last) out.push({ kind: "text", text: text.slice(last, at) });
    out.push({ kind: "link", text: match[0] });
    last = at + match[0].length;
  }
  if (last < text.length) out.push({ kind: "text", text: text.slice(last) });
  return out;
}

/** Text, mentions ("@" + a mentionable name, longest names first) and web addresses. */
export function commentSegments(text: string, names: readonly string[]): Segment[] {
  const ordered = [...new Set(names.filter((n) => n.trim() !== ""))].sort(
    (a, b) => b.length - a.length,
  );
  const out: Segment[] = [];
  let plain = "";
  let i = 0;
  while (i < text.length) {
    if (text[i] === "@") {
      const name = ordered.find((n) => text.startsWith(n, i + 1));
      if (name) {
        if (plain) out.push(...linkSegments(plain));
        plain = "";
        out.push({ kind: "mention", text: `@${name}` });
        i += name.length + 1;
        continue;
      }
    }
    plain += text[i];
    i += 1;
  }
  if (plain) out.push(...linkSegments(plain));
  return out;
}

/** The comment's text as the delete confirmation quotes it. */
export function quotedForDeletion(text: string): string {
  return text.length > 80 ? `${text.slice(0, 50)}…` : text;
}

/** Pictures and videos by the kind the service gave, else by type. */
export function attachmentKind(a: CommentAttachment): "image" | "video" | "file" {
  if (a.kind === "image" || a.kind === "video" || a.kind === "file") return a.kind;
  if (a.mime_type?.startsWith("image/") && a.mime_type !== "image/svg+xml") return "image";
  if (a.mime_type?.startsWith("video/")) return "video";
  return "file";
}
