/*
 * Supplies the SQL for upload storage and comment mentions as one text; nothing runs here, so the
 * caller has to execute it. It alters comment_attachments, which must exist by then, and its plain
 * CREATE statements fail when run twice.
 */
#include "store/card_files_schema.hpp"

namespace vorn::store {

std::string_view card_files_schema() {
  // SQLite treats NULLs in a unique index as different from each other. The IFNULL in the last
  // index maps them to 0, so a comment holds the mention of everyone only once.
  return R"sql(
CREATE TABLE upload_files (
  id INTEGER PRIMARY KEY,
  stored_name TEXT NOT NULL UNIQUE,
  original_name TEXT NOT NULL,
  content_type TEXT NOT NULL,
  size INTEGER NOT NULL,
  enterprise_id INTEGER NOT NULL REFERENCES enterprises(id) ON DELETE CASCADE,
  user_id INTEGER REFERENCES users(id) ON DELETE SET NULL,
  card_id INTEGER REFERENCES cards(id) ON DELETE SET NULL,
  note_id INTEGER REFERENCES notes(id) ON DELETE SET NULL,
  created_at INTEGER NOT NULL
);
CREATE INDEX upload_files_enterprise ON upload_files(enterprise_id);

ALTER TABLE comment_attachments ADD COLUMN upload_file_id INTEGER
  REFERENCES upload_files(id) ON DELETE SET NULL;
ALTER TABLE comment_attachments ADD COLUMN size INTEGER NOT NULL DEFAULT 0;

-- user_id NULL is the mention of everyone ("all").
CREATE TABLE comment_mentions (
  comment_id INTEGER NOT NULL REFERENCES comments(id) ON DELETE CASCADE,
  user_id INTEGER REFERENCES users(id) ON DELETE CASCADE,
  name TEXT NOT NULL DEFAULT ''
);
CREATE UNIQUE INDEX comment_mentions_one ON comment_mentions(comment_id, IFNULL(user_id, 0));
)sql";
}

}  // namespace vorn::store
