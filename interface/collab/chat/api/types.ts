// The chat records as the service sends them.

export type ChatKind = "direct" | "channel" | "environment";
export type ParticipantRole = "owner" | "admin" | "member";

export interface ChatUser {
  id: number;
  name: string;
  email?: string | null;
  photo?: string | null;
  status?: string | null;
}

export interface Participant {
  user: ChatUser;
  role?: ParticipantRole | null;
  color?: string | null;
  letter?: string | null;
  status?: string | null;
}

export interface ChatAvatar {
  kind?: ChatKind;
  profile_picture?: string | null;
  photo?: string | null;
  color?: string | null;
  letter?: string | null;
}

export interface ChatSettings {
  only_admins_can_post?: boolean;
  visibility?: "public" | "private";
}

export interface Chat {
  id: number;
  name: string;
  kind: ChatKind;
  avatar?: ChatAvatar | null;
  status?: string | null;
  description?: string | null;
  participants?: Array<Participant | null>;
  settings?: ChatSettings | null;
  is_favorite?: boolean;
  unread_messages?: number;
  last_message?: Message | null;
  ws_channel?: { name?: string | null } | null;
}

export interface MessageAuthor {
  id: number;
  name: string;
  email?: string | null;
  profile_picture?: string | null;
  color_icon_enterprise?: { color?: string | null; letter?: string | null } | null;
}

export interface Media {
  url?: string | null;
  path?: string | null;
  full_url?: string | null;
  file?: string | null;
  type?: string | null;
  name?: string | null;
  size?: number | null;
}

export interface ReactingUser {
  id: number;
  name: string;
}

export type Reactions = Record<string, ReactingUser[]>;

export interface Message {
  id: number | string;
  author?: MessageAuthor | null;
  content?: { text?: string | null; medias?: Media[] | null } | null;
  parent?: {
    id: number | string;
    text?: string | null;
    content_type?: string;
    author?: { id?: number; name?: string } | null;
    deleted_at?: string | null;
  } | null;
  forwarded_from?: {
    chat?: { name?: string | null } | null;
    author?: { id?: number; name?: string } | null;
    text?: string | null;
    medias?: Media[] | null;
  } | null;
  reactions?: Reactions | null;
  system?: { kind?: string; target?: { name?: string | null } | null; new_value?: unknown } | null;
  sent_at: string;
  edited_at?: string | null;
  deleted_at?: string | null;
  _pending?: boolean;
}

export interface MessagePage {
  data: Message[];
  current_page: number;
  last_page: number;
  unreaded_messages?: number;
}

/** A list of conversations as GET /chats groups them. */
export interface ChatListing {
  favorites?: Chat[] | { directs?: Chat[]; environments?: Chat[]; channel?: Chat[] } | null;
  channel?: Chat[] | null;
  environments?: Chat[] | null;
  directs?: Chat[] | null;
}

export interface ReadMarkReply {
  chats?: Array<Pick<Chat, "id" | "unread_messages" | "last_message">>;
}

export interface FileRecord {
  url?: string | null;
  path?: string | null;
  name?: string | null;
  size?: number | null;
  type?: string | null;
  kind?: string | null;
  message?: {
    id?: number;
    sender?: { name?: string | null } | null;
    created_at?: string | null;
  } | null;
  sender?: { name?: string | null } | null;
  created_at?: string | null;
}

export interface Paged<T> {
  data: T[];
  current_page: number;
  last_page: number;
  total?: number;
}

export interface SearchGroup {
  chat_id: number;
  chat_name?: string | null;
  chat_type?: ChatKind | null;
  messages_count?: number;
}

export interface SearchMessage {
  id: number;
  chat_id?: number;
  sender?: { name?: string | null; photo?: string | null; last_message_at?: string | null } | null;
  created_at?: string | null;
  message?: string | null;
  content?: string | { text?: string | null } | null;
}

export type SearchResult = SearchGroup | SearchMessage;

export interface LinkPreview {
  url?: string;
  title?: string | null;
  description?: string | null;
  image?: string | null;
  siteName?: string | null;
  favicon?: string | null;
}

export interface EnterpriseUser {
  id: number;
  name: string;
  email?: string | null;
  photo?: string | null;
  profile_picture?: string | null;
  color_icon_enterprise?: { color?: string | null; letter?: string | null } | null;
}

export interface TypingUser {
  id: number;
  name: string;
}
