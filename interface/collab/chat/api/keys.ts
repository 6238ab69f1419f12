// Query-cache keys of the chat feature.
import { keyId, type KeyId } from "../../../core/query/keys";

export const chatKeys = {
  list: (enterpriseId: KeyId) => ["chats", keyId(enterpriseId)] as const,
  one: (chatId: KeyId) => ["chat", keyId(chatId)] as const,
  messages: (chatId: KeyId) => ["chat-messages", keyId(chatId)] as const,
  files: (chatId: KeyId, search: string, filter: string, perPage: number) =>
    ["chat-files", keyId(chatId), search, filter, perPage] as const,
  search: (search: string, chatId: KeyId | null, page: number) =>
    ["search-message", { search, chat_id: chatId === null ? null : keyId(chatId) }, page] as const,
};

/** Link previews, by address. */
export const linkPreviewKeys = {
  of: (url: string) => ["link-preview", url] as const,
};
