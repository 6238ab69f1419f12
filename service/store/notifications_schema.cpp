/*
 * Supplies the SQL that creates the notification tables and their indexes as one block of text.
 * Most links to users and organisations cascade, so deleting either removes the dependent rows,
 * whereas a notification outlives its card, environment or chat and merely loses the link.
 */
#include "store/notifications_schema.hpp"

namespace vorn::store {

// The view points at a string literal, which lives as long as the program, so callers may keep it.
// The statements have no IF NOT EXISTS, so running them on a database that already has these
// tables fails.
std::string_view notifications_schema() {
  // The sql delimiter lets the text hold quotes and brackets freely. The partial index covers
  // pending rows only; queries write 'pending' as a literal, which lets SQLite match them to that
  // index.
  return R"sql(
-- One notification of one user. `enterprise_id` is null for notices outside any organisation
-- (an invitation into one). `context` is the JSON record the client shows (type, title, message,
-- name, local, route, enterprise_name, sender_name). `email_state` is 'pending' while an e-mail
-- about it is owed, 'sent' once it went out, null when none is owed.
CREATE TABLE notifications (
  id INTEGER PRIMARY KEY,
  user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  enterprise_id INTEGER REFERENCES enterprises(id) ON DELETE CASCADE,
  notification_type TEXT NOT NULL,
  context TEXT NOT NULL,
  card_id INTEGER REFERENCES cards(id) ON DELETE SET NULL,
  environment_id INTEGER REFERENCES environments(id) ON DELETE SET NULL,
  chat_id INTEGER REFERENCES chats(id) ON DELETE SET NULL,
  is_invite INTEGER NOT NULL DEFAULT 0 CHECK (is_invite IN (0, 1)),
  verified_at INTEGER,
  archived_at INTEGER,
  email_state TEXT CHECK (email_state IN ('pending', 'sent')),
  created_at INTEGER NOT NULL
);
CREATE INDEX notifications_owner ON notifications(user_id, enterprise_id, archived_at);
CREATE INDEX notifications_email ON notifications(user_id, enterprise_id)
  WHERE email_state = 'pending';

-- The preferences record of one user in one organisation (JSON of the client's fields).
CREATE TABLE notification_preferences (
  user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  enterprise_id INTEGER NOT NULL REFERENCES enterprises(id) ON DELETE CASCADE,
  record TEXT NOT NULL,
  updated_at INTEGER NOT NULL,
  PRIMARY KEY (user_id, enterprise_id)
);

-- When the last summary of a user in an organisation went out (or was found empty).
CREATE TABLE notification_summaries (
  user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  enterprise_id INTEGER NOT NULL REFERENCES enterprises(id) ON DELETE CASCADE,
  last_sent_at INTEGER NOT NULL,
  PRIMARY KEY (user_id, enterprise_id)
);

-- Each deadline announced to each user once: a new due date is a new deadline.
CREATE TABLE deadline_notices (
  card_id INTEGER NOT NULL REFERENCES cards(id) ON DELETE CASCADE,
  due_date TEXT NOT NULL,
  user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  created_at INTEGER NOT NULL,
  PRIMARY KEY (card_id, due_date, user_id)
);

-- How far the deadline watch has looked ("deadlines": the last moment checked).
CREATE TABLE notification_clock (
  name TEXT PRIMARY KEY,
  value INTEGER NOT NULL
);
)sql";
}

}  // namespace vorn::store
