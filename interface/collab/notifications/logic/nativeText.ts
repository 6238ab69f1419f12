// Texts of native notifications.

export const CHAT_NATIVE_TITLE = "Nova mensagem 🚀";
const FILE_ONLY = "📎 Enviou um arquivo";
const BODY_LIMIT = 100;

/** "Author: text", the text cut to 100 characters plus "…"; a message without text sent a file. */
export function chatNativeBody(author: string, text: string | null | undefined): string {
  const chars = Array.from(text ?? "");
  if (chars.length === 0 || (text ?? "").trim() === "") return `${author}: ${FILE_ONLY}`;
  const shown = chars.length > BODY_LIMIT ? `${chars.slice(0, BODY_LIMIT).join("")}…` : text;
  return `${author}: ${shown}`;
}
