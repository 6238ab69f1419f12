// The mentions a sent message carries: none in a direct conversation; otherwise the members
// picked in the text, plus one broadcast mention when "@all" or "@todos" is written as a word.

export const BROADCAST_ID = "all";

export interface PickedMention {
  /** A member's user id as text, or "all" for the broadcast entry ("Todos"). */
  id: string;
  value: string;
}

const BROADCAST_WORD = /(^|\s)@(all|todos)(?![\p{L}\p{N}_])/iu;

export function mentionsBroadcast(text: string): boolean {
  return BROADCAST_WORD.test(text);
}

/** User ids as text (or "all") for `content[mentions][]`, each once. */
export function mentionsToSend(
  text: string,
  picked: readonly PickedMention[],
  isDirect: boolean,
): string[] {
  if (isDirect) return [];
  const out: string[] = [];
  for (const mention of picked) {
    // A pick whose name was removed from the text afterwards is not sent.
    if (mention.id !== BROADCAST_ID && !text.includes(`@${mention.value}`)) continue;
    if (!out.includes(mention.id)) out.push(mention.id);
  }
  if (mentionsBroadcast(text) && !out.includes(BROADCAST_ID)) out.push(BROADCAST_ID);
  return out;
}

/** The "@" query being typed just before the caret, or null. */
export function activeMentionQuery(text: string, caret: number): string | null {
  const before = text.slice(0, caret);
  const match = /(^|\s)@([^\s@]*)$/u.exec(before);
  return match ? match[2] : null;
}

export interface MentionCandidate {
  id: string;
  name: string;
  /** Extra words that find the candidate ("all", "todos", "everyone" for the broadcast). */
  aliases?: readonly string[];
}

export const BROADCAST_CANDIDATE: MentionCandidate = {
  id: BROADCAST_ID,
  name: "Todos",
  aliases: ["all", "todos", "everyone"],
};

export function matchCandidates(
  candidates: readonly MentionCandidate[],
  query: string,
): MentionCandidate[] {
  const needle = query.toLowerCase();
  return candidates.filter(
    (candidate) =>
      candidate.name.toLowerCase().includes(needle) ||
      (candidate.aliases ?? []).some((alias) => alias.startsWith(needle)),
  );
}

/** Replaces the "@query" before the caret with "@" + the name and a space. */
export function insertMention(
  text: string,
  caret: number,
  name: string,
): { text: string; caret: number } {
  const before = text.slice(0, caret);
  const at = before.lastIndexOf("@");
  const inserted = `@${name} `;
  return {
    text: text.slice(0, at) + inserted + text.slice(caret),
    caret: at + inserted.length,
  };
}
