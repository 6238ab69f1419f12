/*
 * Supplies the SQL that creates the chat tables and their indexes, as one text of several
 * statements for the caller to run. Everything hangs on the chats table: participants, per-user
 * state and messages refer to a chat, and files, mentions and reactions refer to a message, so
 * deleting a chat cascades down to all of them. Those actions work only on connections where
 * SQLite's foreign key enforcement is on. The tables enterprises, environments and users are
 * referred to but not created here.
 */
#include "store/chat_schema.hpp"

namespace vorn::store {

// Direct conversations are keyed by their organisation and the two user ids (smaller first), and
// environment conversations by their environment, so that concurrent first listings make one each.
std::string_view chat_schema() {
  // The view points at a string literal, so it stays valid for the whole run. No statement says IF
  // NOT EXISTS, so running the text on a database that already has these tables fails. UNIQUE on
  // environment_id and direct_key still allows many chats with NULL there, which channels need.
  // Deleting a user keeps their messages with a NULL user_id but removes their reactions and
  // mentions. The unique index on mentions maps NULL to 0, allowing one broadcast per message, and
  // relies on no user having id 0.
  return R"sql(
CREATE TABLE chats (
  id INTEGER PRIMARY KEY,
  enterprise_id INTEGER NOT NULL REFERENCES enterprises(id) ON DELETE CASCADE,
  kind TEXT NOT NULL CHECK (kind IN ('direct', 'channel', 'environment')),
  name TEXT NOT NULL DEFAULT '',
  description TEXT,
  color TEXT NOT NULL DEFAULT '',
  photo TEXT,
  visibility TEXT NOT NULL DEFAULT 'public' CHECK (visibility IN ('public', 'private')),
  only_admins_can_post INTEGER NOT NULL DEFAULT 0 CHECK (only_admins_can_post IN (0, 1)),
  environment_id INTEGER UNIQUE REFERENCES environments(id) ON DELETE CASCADE,
  direct_key TEXT UNIQUE,
  created_by INTEGER REFERENCES users(id) ON DELETE SET NULL,
  created_at INTEGER NOT NULL,
  updated_at INTEGER NOT NULL
);
CREATE INDEX chats_enterprise ON chats(enterprise_id, kind);

-- Who is in a channel (with a role) or a direct conversation. Public channels take in every
-- member of the organisation; rows there only carry roles above "member".
CREATE TABLE chat_participants (
  chat_id INTEGER NOT NULL REFERENCES chats(id) ON DELETE CASCADE,
  user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  role TEXT NOT NULL DEFAULT 'member' CHECK (role IN ('owner', 'admin', 'member')),
  created_at INTEGER NOT NULL,
  PRIMARY KEY (chat_id, user_id)
);
CREATE INDEX chat_participants_user ON chat_participants(user_id);

-- Per user and conversation: the newest message read and the favourite mark.
CREATE TABLE chat_user_state (
  chat_id INTEGER NOT NULL REFERENCES chats(id) ON DELETE CASCADE,
  user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  last_read_id INTEGER NOT NULL DEFAULT 0,
  is_favorite INTEGER NOT NULL DEFAULT 0 CHECK (is_favorite IN (0, 1)),
  PRIMARY KEY (chat_id, user_id)
);
CREATE INDEX chat_user_state_user ON chat_user_state(user_id);

CREATE TABLE chat_messages (
  id INTEGER PRIMARY KEY,
  chat_id INTEGER NOT NULL REFERENCES chats(id) ON DELETE CASCADE,
  user_id INTEGER REFERENCES users(id) ON DELETE SET NULL,
  text TEXT,
  parent_id INTEGER REFERENCES chat_messages(id) ON DELETE SET NULL,
  -- What a forwarded message came from, as it was then (JSON object text).
  forwarded_from TEXT,
  system_kind TEXT,
  system_target_id INTEGER,
  system_target_name TEXT,
  system_new_value TEXT,
  sent_at INTEGER NOT NULL,
  edited_at INTEGER,
  deleted_at INTEGER
);
CREATE INDEX chat_messages_chat ON chat_messages(chat_id, id);
CREATE INDEX chat_messages_parent ON chat_messages(parent_id);

CREATE TABLE chat_message_files (
  id INTEGER PRIMARY KEY,
  message_id INTEGER NOT NULL REFERENCES chat_messages(id) ON DELETE CASCADE,
  stored_name TEXT NOT NULL UNIQUE,
  name TEXT NOT NULL,
  type TEXT NOT NULL,
  size INTEGER NOT NULL
);
CREATE INDEX chat_message_files_message ON chat_message_files(message_id);

-- user_id NULL is the broadcast mention ("all").
CREATE TABLE chat_mentions (
  message_id INTEGER NOT NULL REFERENCES chat_messages(id) ON DELETE CASCADE,
  user_id INTEGER REFERENCES users(id) ON DELETE CASCADE
);
CREATE UNIQUE INDEX chat_mentions_unique ON chat_mentions(message_id, IFNULL(user_id, 0));
CREATE INDEX chat_mentions_user ON chat_mentions(user_id);

CREATE TABLE chat_reactions (
  message_id INTEGER NOT NULL REFERENCES chat_messages(id) ON DELETE CASCADE,
  user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  emoji TEXT NOT NULL,
  created_at INTEGER NOT NULL,
  PRIMARY KEY (message_id, user_id, emoji)
);
CREATE INDEX chat_reactions_user ON chat_reactions(user_id);
)sql";
}

}  // namespace vorn::store
