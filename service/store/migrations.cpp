/*
 * Holds the numbered schema steps that build the service's SQLite database and the loop that
 * brings a database up to the last of them. The number of the last applied step is kept in the
 * database itself, in SQLite's `user_version`, so a new database and an old one go through the
 * same loop and differ only in where they start. Each step still due runs in a transaction
 * together with the update of that number. The larger schemas come from their own headers and take
 * their place in the list by number. Later steps alter what earlier ones created, so the order is
 * part of the schema.
 */
#include "store/migrations.hpp"

#include <stdexcept>
#include <string>

#include "core/log.hpp"
#include "store/card_files_schema.hpp"
#include "store/chat_schema.hpp"
#include "store/database.hpp"
#include "store/notifications_schema.hpp"
#include "store/work_schema.hpp"

namespace vorn::store {

// A step that a database has already applied is not run on it again, so an edit to an existing
// entry reaches only databases that have yet to get there, and the two kinds would then differ. A
// schema change therefore goes in as a new entry at the end, with the next number. Step 13 shows
// the way: it drops the three triggers made by step 11 and creates them again with the order
// stamp, leaving the text of step 11 as it was.
const std::vector<Migration>& all_migrations() {
  // Steps 11 and 13 keep `pipeline_placements` in step with `card_pivots` by triggers. Moving a
  // card from column 4, with 3 placements, to column 7, with no row yet, leaves 4 at 2, gives 7 a
  // row with 1, and stamps both anew; a new rank within a column changes only the stamp. A column
  // that never held a card has no row, so a missing row means zero. In step 13 the new column
  // starts at the constant 0, and the UPDATE after it gives each existing row its own random stamp
  // before the new triggers take over.
  static const std::vector<Migration> kMigrations = {
      {1, "accounts", R"sql(
CREATE TABLE users (
  id INTEGER PRIMARY KEY,
  uuid TEXT NOT NULL UNIQUE,
  name TEXT NOT NULL,
  email TEXT NOT NULL UNIQUE,
  password_hash TEXT NOT NULL,
  email_verified_at INTEGER,
  language TEXT,
  color TEXT,
  profile_photo_path TEXT,
  last_enterprise_uuid TEXT,
  current_enterprise_id INTEGER,
  created_at INTEGER NOT NULL,
  updated_at INTEGER NOT NULL
);
CREATE TABLE access_tokens (
  id INTEGER PRIMARY KEY,
  user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  token_hash TEXT NOT NULL UNIQUE,
  created_at INTEGER NOT NULL,
  last_used_at INTEGER NOT NULL,
  expires_at INTEGER NOT NULL
);
CREATE INDEX access_tokens_user ON access_tokens(user_id);
CREATE TABLE one_time_codes (
  id INTEGER PRIMARY KEY,
  user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  purpose TEXT NOT NULL,
  code_hash TEXT NOT NULL UNIQUE,
  email TEXT NOT NULL,
  created_at INTEGER NOT NULL,
  expires_at INTEGER NOT NULL,
  used_at INTEGER
);
CREATE INDEX one_time_codes_user ON one_time_codes(user_id, purpose);
)sql"},
      {2, "organisations", R"sql(
CREATE TABLE enterprises (
  id INTEGER PRIMARY KEY,
  uuid TEXT NOT NULL UNIQUE,
  name TEXT NOT NULL,
  description TEXT NOT NULL DEFAULT '',
  links TEXT NOT NULL DEFAULT '',
  photo TEXT,
  color TEXT,
  icon_color TEXT NOT NULL,
  icon_letter TEXT NOT NULL,
  user_id INTEGER NOT NULL REFERENCES users(id),
  onboarding_completed INTEGER NOT NULL DEFAULT 0,
  created_at INTEGER NOT NULL,
  updated_at INTEGER NOT NULL,
  deleted_at INTEGER,
  restore_until INTEGER,
  restore_token_hash TEXT
);
CREATE TABLE enterprise_members (
  enterprise_id INTEGER NOT NULL REFERENCES enterprises(id) ON DELETE CASCADE,
  user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  role TEXT NOT NULL CHECK (role IN ('owner', 'manager', 'member')),
  created_at INTEGER NOT NULL,
  PRIMARY KEY (enterprise_id, user_id)
);
CREATE INDEX enterprise_members_user ON enterprise_members(user_id);
)sql"},
      {3, "releases", R"sql(
CREATE TABLE admins (
  id INTEGER PRIMARY KEY,
  email TEXT NOT NULL UNIQUE,
  name TEXT NOT NULL,
  password_hash TEXT NOT NULL,
  created_at INTEGER NOT NULL
);
CREATE TABLE admin_tokens (
  id INTEGER PRIMARY KEY,
  admin_id INTEGER NOT NULL REFERENCES admins(id) ON DELETE CASCADE,
  token_hash TEXT NOT NULL UNIQUE,
  created_at INTEGER NOT NULL,
  expires_at INTEGER NOT NULL
);
CREATE TABLE releases (
  id INTEGER PRIMARY KEY,
  version TEXT NOT NULL UNIQUE,
  status TEXT NOT NULL CHECK (status IN ('draft', 'published', 'archived')),
  notes TEXT,
  is_critical INTEGER NOT NULL DEFAULT 0,
  rollout_percent REAL NOT NULL DEFAULT 100,
  created_at INTEGER NOT NULL,
  published_at INTEGER
);
CREATE TABLE release_assets (
  id INTEGER PRIMARY KEY,
  release_id INTEGER NOT NULL REFERENCES releases(id) ON DELETE CASCADE,
  target TEXT NOT NULL,
  kind TEXT NOT NULL,
  file_name TEXT NOT NULL,
  signature TEXT NOT NULL,
  file_size INTEGER NOT NULL,
  created_at INTEGER NOT NULL
);
CREATE INDEX release_assets_release ON release_assets(release_id);
)sql"},
      {4, "work model", work_model_schema()},
      {5, "chat", chat_schema()},
      {6, "mail queue", R"sql(
CREATE TABLE mail_queue (
  id INTEGER PRIMARY KEY,
  recipient TEXT NOT NULL,
  subject TEXT NOT NULL,
  body TEXT NOT NULL,
  attempts INTEGER NOT NULL DEFAULT 0,
  next_attempt_at INTEGER NOT NULL,
  last_error TEXT,
  created_at INTEGER NOT NULL
);
CREATE INDEX mail_queue_due ON mail_queue(next_attempt_at);
)sql"},
      {7, "notifications", notifications_schema()},
      {8, "onboarding and invitations", R"sql(
CREATE TABLE enterprise_onboarding (
  enterprise_id INTEGER PRIMARY KEY REFERENCES enterprises(id) ON DELETE CASCADE,
  update_enterprise TEXT NOT NULL DEFAULT 'pending',
  invite_member TEXT NOT NULL DEFAULT 'pending',
  create_environment TEXT NOT NULL DEFAULT 'pending',
  updated_at INTEGER NOT NULL
);
CREATE TABLE invitations (
  id INTEGER PRIMARY KEY,
  uuid TEXT NOT NULL UNIQUE,
  enterprise_id INTEGER NOT NULL REFERENCES enterprises(id) ON DELETE CASCADE,
  email TEXT NOT NULL,
  role TEXT NOT NULL CHECK (role IN ('owner', 'manager', 'member')),
  sender_id INTEGER REFERENCES users(id) ON DELETE SET NULL,
  status TEXT NOT NULL DEFAULT 'pending'
    CHECK (status IN ('pending', 'cancelled', 'revoked', 'accepted')),
  created_at INTEGER NOT NULL,
  expires_at INTEGER NOT NULL,
  accepted_by INTEGER REFERENCES users(id) ON DELETE SET NULL,
  accepted_at INTEGER
);
CREATE INDEX invitations_enterprise ON invitations(enterprise_id, created_at);
CREATE INDEX invitations_email ON invitations(email COLLATE NOCASE);
)sql"},
      {9, "custom field settings and uploads", R"sql(
-- Environments whose card detail leaves out fields without a value.
CREATE TABLE hidden_empty_inputs (
  id INTEGER PRIMARY KEY,
  environment_id INTEGER NOT NULL UNIQUE REFERENCES environments(id) ON DELETE CASCADE,
  created_at INTEGER NOT NULL
);
-- Fields shown as columns of an environment's subtask lists.
CREATE TABLE input_task_columns (
  id INTEGER PRIMARY KEY,
  environment_id INTEGER NOT NULL REFERENCES environments(id) ON DELETE CASCADE,
  input_card_id INTEGER NOT NULL REFERENCES inputs(id) ON DELETE CASCADE,
  created_at INTEGER NOT NULL,
  UNIQUE (environment_id, input_card_id)
);
CREATE INDEX input_task_columns_input ON input_task_columns(input_card_id);
-- Files uploaded for a file field and not yet registered on a card: registration accepts only
-- a path issued here to the same user in the same organisation.
CREATE TABLE input_uploads (
  stored_name TEXT PRIMARY KEY,
  user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  enterprise_id INTEGER NOT NULL REFERENCES enterprises(id) ON DELETE CASCADE,
  name TEXT NOT NULL,
  size INTEGER NOT NULL,
  created_at INTEGER NOT NULL
);
CREATE INDEX input_uploads_user ON input_uploads(user_id);
)sql"},
      {10, "card files and comment mentions", card_files_schema()},
      {11, "column sizes and a covering column index", R"sql(
-- The placements of each column, kept by the triggers below (connections turn recursive
-- triggers on, so a row that INSERT OR REPLACE deletes is taken off too): a column's size is read
-- in one lookup instead of counting its index, which grows with the column. Its live size takes
-- the column's cards in the trash off this.
CREATE TABLE pipeline_placements (
  pipeline_id INTEGER PRIMARY KEY REFERENCES pipelines(id) ON DELETE CASCADE,
  placements INTEGER NOT NULL
);
INSERT INTO pipeline_placements (pipeline_id, placements)
  SELECT pipeline_id, COUNT(*) FROM card_pivots GROUP BY pipeline_id;
CREATE TRIGGER card_pivots_placed AFTER INSERT ON card_pivots BEGIN
  INSERT INTO pipeline_placements (pipeline_id, placements) VALUES (NEW.pipeline_id, 1)
    ON CONFLICT (pipeline_id) DO UPDATE SET placements = placements + 1;
END;
CREATE TRIGGER card_pivots_unplaced AFTER DELETE ON card_pivots BEGIN
  UPDATE pipeline_placements SET placements = placements - 1 WHERE pipeline_id = OLD.pipeline_id;
END;
CREATE TRIGGER card_pivots_replaced AFTER UPDATE OF pipeline_id ON card_pivots
  WHEN NEW.pipeline_id IS NOT OLD.pipeline_id BEGIN
  UPDATE pipeline_placements SET placements = placements - 1 WHERE pipeline_id = OLD.pipeline_id;
  INSERT INTO pipeline_placements (pipeline_id, placements) VALUES (NEW.pipeline_id, 1)
    ON CONFLICT (pipeline_id) DO UPDATE SET placements = placements + 1;
END;
-- A column page reads its placements from the index alone, in column order (`id` right after
-- the rank, as pages order ties), without a look-up of each row.
DROP INDEX card_pivots_column;
CREATE INDEX card_pivots_column
  ON card_pivots(pipeline_id, sort_card, id, card_id, environment_id, default_environment);
)sql"},
      {12, "related cards of history lines", R"sql(
-- The cards a relation field pointed at before and after a change: the line's values are their
-- titles, which a reader who may not read the card must not get.
ALTER TABLE card_history ADD COLUMN old_relation_card_id INTEGER;
ALTER TABLE card_history ADD COLUMN new_relation_card_id INTEGER;
)sql"},
      {13, "column order stamps", R"sql(
-- A new random value at every write to a column's placements (added, removed, moved between
-- columns or within one): a copy of the column's order kept in memory is used only while the
-- stamp it was made at holds (store/column_orders.hpp).
ALTER TABLE pipeline_placements ADD COLUMN order_stamp INTEGER NOT NULL DEFAULT 0;
UPDATE pipeline_placements SET order_stamp = random();
DROP TRIGGER card_pivots_placed;
DROP TRIGGER card_pivots_unplaced;
DROP TRIGGER card_pivots_replaced;
CREATE TRIGGER card_pivots_placed AFTER INSERT ON card_pivots BEGIN
  INSERT INTO pipeline_placements (pipeline_id, placements, order_stamp)
    VALUES (NEW.pipeline_id, 1, random())
    ON CONFLICT (pipeline_id) DO UPDATE SET placements = placements + 1, order_stamp = random();
END;
CREATE TRIGGER card_pivots_unplaced AFTER DELETE ON card_pivots BEGIN
  UPDATE pipeline_placements SET placements = placements - 1, order_stamp = random()
    WHERE pipeline_id = OLD.pipeline_id;
END;
CREATE TRIGGER card_pivots_replaced AFTER UPDATE OF pipeline_id ON card_pivots
  WHEN NEW.pipeline_id IS NOT OLD.pipeline_id BEGIN
  UPDATE pipeline_placements SET placements = placements - 1, order_stamp = random()
    WHERE pipeline_id = OLD.pipeline_id;
  INSERT INTO pipeline_placements (pipeline_id, placements, order_stamp)
    VALUES (NEW.pipeline_id, 1, random())
    ON CONFLICT (pipeline_id) DO UPDATE SET placements = placements + 1, order_stamp = random();
END;
CREATE TRIGGER card_pivots_reranked AFTER UPDATE OF sort_card ON card_pivots
  WHEN NEW.pipeline_id IS OLD.pipeline_id BEGIN
  UPDATE pipeline_placements SET order_stamp = random() WHERE pipeline_id = NEW.pipeline_id;
END;
)sql"},
  };
  // The list is a function-local static: it is built at the first call and lives until the program
  // ends, so callers may keep the reference.
  return kMigrations;
}

// Reads the stored number once and walks the whole list. A database at 11 with the 13 steps above
// passes over 1 to 11, runs 12 and 13, and ends at 13. If step 13 throws, step 12 is already
// committed and the next run resumes at 13. The connection must not be inside a transaction when
// this is called, as each step opens its own.
void migrate(Connection& connection, const std::vector<Migration>& migrations) {
  // SQLite reports 0 for a database where the number was never set, which makes each step due.
  int current = 0;
  {
    // The block ends this query before the steps run, so no read is left open while they drop and
    // alter tables.
    auto q = connection.query("PRAGMA user_version");
    if (q->step()) current = static_cast<int>(q->int64(0));
  }
  int expected = 1;
  for (const Migration& m : migrations) {
    // Comes before the skip below, so a wrong list is noticed even when the database is up to
    // date. Versions must run 1, 2, 3 without a gap or repeat: for 1, 2, 4 the third entry meets
    // an expected 3 and throws, by which time 1 and 2 may have been applied.
    if (m.version != expected++) throw std::logic_error("migrations out of order");
    // `current` stays at the number read at the start; as the versions rise by one, each entry
    // after the first one due is due as well.
    if (m.version <= current) continue;
    Transaction tx(connection);
    connection.exec(m.sql);
    connection.exec("PRAGMA user_version=" + std::to_string(m.version));
    tx.commit();
    // Logged after the commit, so the line appears only for steps that are really in the database.
    log::info("database: applied migration " + std::to_string(m.version) + " (" +
              std::string(m.name) + ")");
  }
  // The versions run from 1 without gaps, so the size of the list is also its highest version. A
  // database at 14 with a list of 13 skips each step above and fails here without having been
  // changed, which keeps this service from working on a schema it does not know.
  if (current > static_cast<int>(migrations.size())) {
    throw std::runtime_error("the database was written by a newer version of the service");
  }
}

}  // namespace vorn::store
