// Request functions of the chat feature: each answers the reply's useful part or throws the
// service error record.
import { api } from "../../../core/api/client";
import { toServiceError } from "../../../core/api/errors";
import { bodyOf } from "../../../core/api/request";
import type {
  Chat,
  ChatListing,
  FileRecord,
  LinkPreview,
  Message,
  MessagePage,
  Paged,
  Participant,
  ParticipantRole,
  ReadMarkReply,
  SearchResult,
} from "./types";

export const SEARCH_FAILED_MESSAGE = "Erro desconhecido ao buscar mensagens";
const MULTIPART = { headers: { "Content-Type": "multipart/form-data" } };

export async function fetchChats(): Promise<ChatListing> {
  return (await bodyOf(api.get<{ data?: ChatListing }>("/chats"))).data ?? {};
}

export async function fetchChat(chatId: number | string): Promise<Chat> {
  return (await bodyOf(api.get<{ data: Chat }>(`/chats/${chatId}`))).data;
}

export async function fetchMessages(chatId: number | string, page: number): Promise<MessagePage> {
  const reply = await bodyOf(
    api.get<{
      data: { paginate: Omit<MessagePage, "unreaded_messages">; unreaded_messages?: number };
    }>(`/chats/${chatId}/messages`, { params: { page } }),
  );
  return { ...reply.data.paginate, unreaded_messages: reply.data.unreaded_messages ?? 0 };
}

export async function fetchFiles(
  chatId: number | string,
  query: { search: string; page: number; perPage: number },
): Promise<Paged<FileRecord>> {
  const params: Record<string, unknown> = { per_page: query.perPage, page: query.page };
  if (query.search) params.search = query.search;
  const reply = await bodyOf(
    api.get<{ data: Paged<FileRecord> }>(`/chats/${chatId}/files`, { params }),
  );
  return reply.data;
}

export interface SendMessage {
  text: string;
  files: readonly File[];
  mentions: readonly string[];
  parentId?: number | null;
  onProgress?: (percent: number) => void;
}

export function sendForm(message: Omit<SendMessage, "onProgress">): FormData {
  const form = new FormData();
  if (message.text) form.append("content[text]", message.text);
  for (const file of message.files) form.append("content[medias][]", file, file.name);
  for (const mention of message.mentions) form.append("content[mentions][]", mention);
  if (message.parentId) form.append("parent_id", String(message.parentId));
  return form;
}

export async function sendMessage(chatId: number | string, message: SendMessage): Promise<Message> {
  const reply = await bodyOf(
    api.post<{ data: Message }>(`/chats/${chatId}/messages`, sendForm(message), {
      ...MULTIPART,
      onUploadProgress: (event) => {
        if (event.total)
          message.onProgress?.(Math.min(100, Math.round((event.loaded / event.total) * 100)));
      },
    }),
  );
  return reply.data;
}

export async function toggleFavorite(chatId: number | string): Promise<void> {
  await bodyOf(api.post(`/chats/${chatId}/favorite`));
}

export async function markRead(chatId: number | string, messageId: number): Promise<ReadMarkReply> {
  const reply = await bodyOf(
    api.post<{ data?: ReadMarkReply }>(`/chats/${chatId}/messages/read`, { message_id: messageId }),
  );
  return reply.data ?? {};
}

export async function postTyping(chatId: number | string, isTyping: boolean): Promise<void> {
  await bodyOf(api.post(`/chats/${chatId}/typing`, { is_typing: isTyping }));
}

export async function deleteMessage(messageId: number | string): Promise<void> {
  await bodyOf(api.delete(`/chats/messages/${messageId}`));
}

export async function editMessage(messageId: number | string, text: string): Promise<void> {
  await bodyOf(api.put(`/chats/messages/${messageId}`, { content: { text } }));
}

export async function forwardMessage(
  messageId: number | string,
  forward: { chatIds: readonly number[]; text: string; files: readonly File[] },
): Promise<void> {
  const form = new FormData();
  for (const id of forward.chatIds) form.append("chat_ids[]", String(id));
  if (forward.text) form.append("content[text]", forward.text);
  for (const file of forward.files) form.append("content[medias][]", file, file.name);
  await bodyOf(api.post(`/chats/messages/${messageId}/forward`, form, MULTIPART));
}

export async function react(messageId: number | string, emoji: string): Promise<void> {
  await bodyOf(api.post(`/chats/messages/${messageId}/reactions`, { emoji }));
}

export interface NewChannel {
  name: string;
  visibility: "public" | "private";
  color: string;
  image: File | null;
  members: readonly number[];
}

export async function createChannel(channel: NewChannel): Promise<{ id: number }> {
  const form = new FormData();
  form.append("name", channel.name);
  form.append("visibility", channel.visibility);
  form.append("color", channel.color);
  if (channel.image) form.append("image", channel.image, channel.image.name);
  if (channel.visibility === "private") {
    for (const id of channel.members) form.append("members[]", String(id));
  }
  const reply = await bodyOf(
    api.post<{ data: { id: number } }>("/chats/channels", form, MULTIPART),
  );
  return reply.data;
}

export async function addMembers(
  chatId: number | string,
  userIds: readonly number[],
): Promise<Participant[] | null> {
  const reply = await bodyOf(
    api.post<{ data?: { participants?: Participant[] } }>(`/chats/${chatId}/members`, {
      user_ids: userIds,
    }),
  );
  return reply.data?.participants ?? null;
}

export async function removeMember(chatId: number | string, userId: number): Promise<void> {
  await bodyOf(api.delete(`/chats/${chatId}/members/${userId}`));
}

export async function setMemberRole(
  chatId: number | string,
  userId: number,
  role: Exclude<ParticipantRole, "owner">,
): Promise<Participant | null> {
  const reply = await bodyOf(
    api.patch<{ data?: { participant?: Participant } }>(`/chats/${chatId}/members/${userId}/role`, {
      role,
    }),
  );
  return reply.data?.participant ?? null;
}

export async function updateSettings(
  chatId: number | string,
  settings: { visibility: "public" | "private" } | { only_admins_can_post: boolean },
): Promise<void> {
  await bodyOf(api.patch(`/chats/${chatId}/settings`, settings));
}

export async function updateChannel(
  chatId: number | string,
  fields: { name: string } | { description: string | null },
): Promise<Chat> {
  return (await bodyOf(api.patch<{ data: Chat }>(`/chats/${chatId}`, fields))).data;
}

export async function searchMessages(query: {
  search: string;
  chatId: number | string | null;
  page: number;
}): Promise<Paged<SearchResult>> {
  const params: Record<string, unknown> = { search: query.search, page: query.page };
  if (query.chatId !== null) params.chat_id = query.chatId;
  try {
    const reply = await bodyOf(api.get<Partial<Paged<SearchResult>>>("/chats/search", { params }));
    return {
      data: Array.isArray(reply.data) ? reply.data : [],
      current_page: reply.current_page ?? 1,
      last_page: reply.last_page ?? 1,
      total: reply.total ?? 0,
    };
  } catch (failure) {
    const error = toServiceError(failure);
    throw error.message === "Erro desconhecido"
      ? { ...error, message: SEARCH_FAILED_MESSAGE }
      : error;
  }
}

export async function fetchLinkPreview(url: string): Promise<LinkPreview> {
  return bodyOf(api.get<LinkPreview>("/link-preview", { params: { url } }));
}
