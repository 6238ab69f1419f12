/*
 * Supplies the SQL that creates the work model's tables and indexes, as one script of many
 * statements. Everything hangs from an enterprise: environments hold pipelines, labels and custom
 * fields, and card_pivots places cards into pipelines. Foreign keys decide what a deletion takes
 * along: CASCADE removes rows that mean nothing without their parent, SET NULL keeps rows that
 * outlive it. Deleting a user thus removes their memberships and notes but leaves their cards and
 * comments with no user. SQLite applies these actions only on connections with foreign keys
 * enabled. Setting deleted_at triggers none of them, so readers must filter on it.
 */
#include "store/work_schema.hpp"

namespace vorn::store {

// Orderable lists (columns of an environment, placements of a column, subtasks and checklist items
// of a card, labels, fields, options) keep a REAL `sort` rank: see store/rank.hpp.
std::string_view work_model_schema() {
  // The view points into a string literal and stays valid for the whole run. UNIQUE (card_id,
  // environment_id) lets a card sit in several environments but in one column of each. Deleting a
  // pipeline drops its placements and only clears cards.pipeline_id, so the cards remain. Deleting
  // a folder cascades to its subfolders but merely detaches environments, so anything to be kept
  // in the tree must be moved to another parent first. A NULL priority passes its CHECK. Composite
  // indexes put the filter before the rank: card_pivots_column finds one pipeline's rows already
  // ordered by sort_card.
  return R"sql(
CREATE TABLE folders (
  id INTEGER PRIMARY KEY,
  enterprise_id INTEGER NOT NULL REFERENCES enterprises(id) ON DELETE CASCADE,
  parent_id INTEGER REFERENCES folders(id) ON DELETE CASCADE,
  user_id INTEGER REFERENCES users(id) ON DELETE SET NULL,
  name TEXT NOT NULL,
  emoji TEXT NOT NULL DEFAULT '',
  created_at INTEGER NOT NULL,
  updated_at INTEGER NOT NULL
);
CREATE INDEX folders_enterprise ON folders(enterprise_id, parent_id);
CREATE INDEX folders_parent ON folders(parent_id);

CREATE TABLE environments (
  id INTEGER PRIMARY KEY,
  uuid TEXT NOT NULL UNIQUE,
  enterprise_id INTEGER NOT NULL REFERENCES enterprises(id) ON DELETE CASCADE,
  folder_id INTEGER REFERENCES folders(id) ON DELETE SET NULL,
  user_id INTEGER REFERENCES users(id) ON DELETE SET NULL,
  name TEXT NOT NULL,
  photo TEXT NOT NULL DEFAULT '',
  color TEXT NOT NULL DEFAULT '',
  permission TEXT NOT NULL DEFAULT 'public' CHECK (permission IN ('public', 'private')),
  only_member INTEGER NOT NULL DEFAULT 0 CHECK (only_member IN (0, 1)),
  created_at INTEGER NOT NULL,
  updated_at INTEGER NOT NULL,
  deleted_at INTEGER
);
CREATE INDEX environments_enterprise ON environments(enterprise_id, deleted_at);
CREATE INDEX environments_folder ON environments(folder_id);

CREATE TABLE environment_members (
  id INTEGER PRIMARY KEY,
  environment_id INTEGER NOT NULL REFERENCES environments(id) ON DELETE CASCADE,
  user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  role_environment TEXT NOT NULL
    CHECK (role_environment IN ('owner', 'complete_access', 'edit', 'comment', 'view')),
  created_at INTEGER NOT NULL,
  UNIQUE (environment_id, user_id)
);
CREATE INDEX environment_members_user ON environment_members(user_id);

CREATE TABLE environment_favorites (
  user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  environment_id INTEGER NOT NULL REFERENCES environments(id) ON DELETE CASCADE,
  created_at INTEGER NOT NULL,
  PRIMARY KEY (user_id, environment_id)
);
CREATE INDEX environment_favorites_environment ON environment_favorites(environment_id);

-- Per user and environment: how the card detail opens ("sidebar", "modal", "full").
CREATE TABLE environment_preferences (
  environment_id INTEGER NOT NULL REFERENCES environments(id) ON DELETE CASCADE,
  user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  card_painel_size TEXT NOT NULL CHECK (card_painel_size IN ('sidebar', 'modal', 'full')),
  PRIMARY KEY (environment_id, user_id)
);
CREATE INDEX environment_preferences_user ON environment_preferences(user_id);

-- Per user and organisation: the preference map (JSON object text).
CREATE TABLE enterprise_preferences (
  enterprise_id INTEGER NOT NULL REFERENCES enterprises(id) ON DELETE CASCADE,
  user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  preferences TEXT NOT NULL DEFAULT '{}',
  PRIMARY KEY (enterprise_id, user_id)
);
CREATE INDEX enterprise_preferences_user ON enterprise_preferences(user_id);

-- Where each native field of a card shows in one environment; absent means "BOTH".
CREATE TABLE environment_field_visibility (
  environment_id INTEGER NOT NULL REFERENCES environments(id) ON DELETE CASCADE,
  field TEXT NOT NULL,
  view_option TEXT NOT NULL CHECK (view_option IN ('NONE', 'CARD', 'DETAIL', 'BOTH')),
  PRIMARY KEY (environment_id, field)
);

-- The views (1 board, 2 list, 3 calendar, 4 charts) a user switched on in an environment.
CREATE TABLE view_pipeline_users (
  id INTEGER PRIMARY KEY,
  environment_id INTEGER NOT NULL REFERENCES environments(id) ON DELETE CASCADE,
  user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  all_view_id INTEGER NOT NULL CHECK (all_view_id BETWEEN 1 AND 4),
  created_at INTEGER NOT NULL,
  UNIQUE (environment_id, user_id, all_view_id)
);
CREATE INDEX view_pipeline_users_user ON view_pipeline_users(user_id);

CREATE TABLE pipelines (
  id INTEGER PRIMARY KEY,
  enterprise_id INTEGER NOT NULL REFERENCES enterprises(id) ON DELETE CASCADE,
  environment_id INTEGER NOT NULL REFERENCES environments(id) ON DELETE CASCADE,
  name TEXT NOT NULL,
  color TEXT NOT NULL DEFAULT '',
  photo TEXT,
  sort REAL NOT NULL,
  hide INTEGER NOT NULL DEFAULT 0 CHECK (hide IN (0, 1)),
  only_responsable_card INTEGER NOT NULL DEFAULT 0 CHECK (only_responsable_card IN (0, 1)),
  column_order TEXT,
  created_at INTEGER NOT NULL,
  updated_at INTEGER NOT NULL,
  deleted_at INTEGER
);
CREATE INDEX pipelines_environment ON pipelines(environment_id, sort);

CREATE TABLE cards (
  id INTEGER PRIMARY KEY,
  uuid TEXT NOT NULL UNIQUE,
  enterprise_id INTEGER NOT NULL REFERENCES enterprises(id) ON DELETE CASCADE,
  user_id INTEGER REFERENCES users(id) ON DELETE SET NULL,
  parent_card_id INTEGER REFERENCES cards(id) ON DELETE CASCADE,
  pipeline_id INTEGER REFERENCES pipelines(id) ON DELETE SET NULL,
  checklist INTEGER NOT NULL DEFAULT 0 CHECK (checklist IN (0, 1)),
  private INTEGER NOT NULL DEFAULT 0 CHECK (private IN (0, 1)),
  title TEXT NOT NULL DEFAULT '',
  description TEXT,
  content TEXT NOT NULL DEFAULT '',
  annotation TEXT,
  email TEXT,
  phone TEXT,
  priority TEXT CHECK (priority IN ('Urgente', 'Alta', 'Média', 'Baixa')),
  date TEXT,
  due_date TEXT,
  start_date TEXT,
  end_date TEXT,
  date_conclusion TEXT,
  progress TEXT,
  sort REAL NOT NULL DEFAULT 0,
  created_at INTEGER NOT NULL,
  updated_at INTEGER NOT NULL,
  status_changed_at INTEGER NOT NULL,
  deleted_at INTEGER
);
CREATE INDEX cards_parent ON cards(parent_card_id, checklist, sort);
CREATE INDEX cards_enterprise ON cards(enterprise_id, deleted_at);
CREATE INDEX cards_private ON cards(enterprise_id, user_id) WHERE private = 1;
CREATE INDEX cards_due ON cards(enterprise_id, due_date) WHERE due_date IS NOT NULL;
CREATE INDEX cards_pipeline ON cards(pipeline_id);

-- A card's placement in a column of an environment; `default_environment` is the environment the
-- card was created in.
CREATE TABLE card_pivots (
  id INTEGER PRIMARY KEY,
  card_id INTEGER NOT NULL REFERENCES cards(id) ON DELETE CASCADE,
  environment_id INTEGER NOT NULL REFERENCES environments(id) ON DELETE CASCADE,
  pipeline_id INTEGER NOT NULL REFERENCES pipelines(id) ON DELETE CASCADE,
  default_environment INTEGER NOT NULL REFERENCES environments(id) ON DELETE CASCADE,
  sort_card REAL NOT NULL,
  created_at INTEGER NOT NULL,
  UNIQUE (card_id, environment_id)
);
CREATE INDEX card_pivots_column ON card_pivots(pipeline_id, sort_card);
CREATE INDEX card_pivots_environment ON card_pivots(environment_id);
CREATE INDEX card_pivots_default ON card_pivots(default_environment);

CREATE TABLE card_responsibles (
  id INTEGER PRIMARY KEY,
  card_id INTEGER NOT NULL REFERENCES cards(id) ON DELETE CASCADE,
  user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  created_at INTEGER NOT NULL,
  UNIQUE (card_id, user_id)
);
CREATE INDEX card_responsibles_user ON card_responsibles(user_id);

CREATE TABLE labels (
  id INTEGER PRIMARY KEY,
  environment_id INTEGER NOT NULL REFERENCES environments(id) ON DELETE CASCADE,
  name TEXT NOT NULL,
  color TEXT NOT NULL DEFAULT '',
  sort REAL NOT NULL DEFAULT 0,
  created_at INTEGER NOT NULL
);
CREATE INDEX labels_environment ON labels(environment_id, sort);

CREATE TABLE card_labels (
  id INTEGER PRIMARY KEY,
  card_id INTEGER NOT NULL REFERENCES cards(id) ON DELETE CASCADE,
  label_id INTEGER NOT NULL REFERENCES labels(id) ON DELETE CASCADE,
  active INTEGER NOT NULL DEFAULT 1 CHECK (active IN (0, 1)),
  created_at INTEGER NOT NULL,
  UNIQUE (card_id, label_id)
);
CREATE INDEX card_labels_label ON card_labels(label_id);

-- Custom fields of an environment.
CREATE TABLE inputs (
  id INTEGER PRIMARY KEY,
  enterprise_id INTEGER NOT NULL REFERENCES enterprises(id) ON DELETE CASCADE,
  environment_id INTEGER NOT NULL REFERENCES environments(id) ON DELETE CASCADE,
  name TEXT NOT NULL,
  type TEXT NOT NULL,
  sort REAL NOT NULL DEFAULT 0,
  hide INTEGER NOT NULL DEFAULT 0 CHECK (hide IN (0, 1)),
  view_option TEXT NOT NULL DEFAULT 'BOTH'
    CHECK (view_option IN ('ONLY_CARD', 'ONLY_DETAIL', 'BOTH')),
  relation_environment_id INTEGER REFERENCES environments(id) ON DELETE SET NULL,
  created_at INTEGER NOT NULL,
  updated_at INTEGER NOT NULL
);
CREATE INDEX inputs_environment ON inputs(environment_id, sort);
CREATE INDEX inputs_relation ON inputs(relation_environment_id);

CREATE TABLE option_selects (
  id INTEGER PRIMARY KEY,
  input_card_id INTEGER NOT NULL REFERENCES inputs(id) ON DELETE CASCADE,
  content TEXT NOT NULL,
  color TEXT NOT NULL DEFAULT '',
  sort REAL NOT NULL DEFAULT 0
);
CREATE INDEX option_selects_input ON option_selects(input_card_id, sort);

-- The value of one custom field on one card.
CREATE TABLE content_inputs (
  id INTEGER PRIMARY KEY,
  card_id INTEGER NOT NULL REFERENCES cards(id) ON DELETE CASCADE,
  input_card_id INTEGER NOT NULL REFERENCES inputs(id) ON DELETE CASCADE,
  content TEXT,
  option_select_id INTEGER REFERENCES option_selects(id) ON DELETE SET NULL,
  relation_card_id INTEGER REFERENCES cards(id) ON DELETE SET NULL,
  relation_environment_id INTEGER REFERENCES environments(id) ON DELETE SET NULL,
  created_at INTEGER NOT NULL,
  updated_at INTEGER NOT NULL,
  UNIQUE (card_id, input_card_id)
);
CREATE INDEX content_inputs_input ON content_inputs(input_card_id);
CREATE INDEX content_inputs_option ON content_inputs(option_select_id);
CREATE INDEX content_inputs_relation ON content_inputs(relation_card_id);

CREATE TABLE input_files (
  id INTEGER PRIMARY KEY,
  card_id INTEGER NOT NULL REFERENCES cards(id) ON DELETE CASCADE,
  input_card_id INTEGER NOT NULL REFERENCES inputs(id) ON DELETE CASCADE,
  content_inputs_id INTEGER REFERENCES content_inputs(id) ON DELETE SET NULL,
  path TEXT NOT NULL,
  name TEXT NOT NULL,
  extension TEXT NOT NULL DEFAULT '',
  file_size_bytes INTEGER NOT NULL DEFAULT 0,
  created_at INTEGER NOT NULL
);
CREATE INDEX input_files_card ON input_files(card_id, input_card_id);
CREATE INDEX input_files_input ON input_files(input_card_id);
CREATE INDEX input_files_content ON input_files(content_inputs_id);

CREATE TABLE comments (
  id INTEGER PRIMARY KEY,
  card_id INTEGER NOT NULL REFERENCES cards(id) ON DELETE CASCADE,
  enterprise_id INTEGER NOT NULL REFERENCES enterprises(id) ON DELETE CASCADE,
  user_id INTEGER REFERENCES users(id) ON DELETE SET NULL,
  comment TEXT NOT NULL,
  created_at INTEGER NOT NULL,
  updated_at INTEGER NOT NULL
);
CREATE INDEX comments_card ON comments(card_id, created_at);
CREATE INDEX comments_user ON comments(user_id);

CREATE TABLE comment_attachments (
  id INTEGER PRIMARY KEY,
  comment_id INTEGER NOT NULL REFERENCES comments(id) ON DELETE CASCADE,
  url TEXT NOT NULL,
  original_name TEXT NOT NULL,
  mime_type TEXT NOT NULL DEFAULT '',
  kind TEXT NOT NULL CHECK (kind IN ('image', 'video', 'file')),
  created_at INTEGER NOT NULL
);
CREATE INDEX comment_attachments_comment ON comment_attachments(comment_id);

-- Personal note folders (a tree) and notes; a note with a card_id is one of that card's notes.
CREATE TABLE note_folders (
  id INTEGER PRIMARY KEY,
  enterprise_id INTEGER NOT NULL REFERENCES enterprises(id) ON DELETE CASCADE,
  user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  parent_id INTEGER REFERENCES note_folders(id) ON DELETE CASCADE,
  card_id INTEGER REFERENCES cards(id) ON DELETE CASCADE,
  name TEXT NOT NULL,
  emoji TEXT NOT NULL DEFAULT '',
  color TEXT NOT NULL DEFAULT '',
  created_at INTEGER NOT NULL,
  updated_at INTEGER NOT NULL
);
CREATE INDEX note_folders_owner ON note_folders(enterprise_id, user_id);
CREATE INDEX note_folders_parent ON note_folders(parent_id);
CREATE INDEX note_folders_card ON note_folders(card_id);

CREATE TABLE notes (
  id INTEGER PRIMARY KEY,
  uuid TEXT NOT NULL UNIQUE,
  enterprise_id INTEGER NOT NULL REFERENCES enterprises(id) ON DELETE CASCADE,
  user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  card_id INTEGER REFERENCES cards(id) ON DELETE CASCADE,
  folder_note_id INTEGER REFERENCES note_folders(id) ON DELETE SET NULL,
  title TEXT,
  description TEXT,
  info TEXT NOT NULL DEFAULT '',
  tag TEXT,
  status TEXT NOT NULL DEFAULT 'Ativa',
  archived_at INTEGER,
  excluded_at INTEGER,
  created_at INTEGER NOT NULL,
  updated_at INTEGER NOT NULL
);
CREATE INDEX notes_owner ON notes(enterprise_id, user_id, updated_at);
CREATE INDEX notes_card ON notes(card_id);
CREATE INDEX notes_folder ON notes(folder_note_id);

-- One line of a card's history; `params` is the JSON object the live event carries.
CREATE TABLE card_history (
  id INTEGER PRIMARY KEY,
  card_id INTEGER NOT NULL REFERENCES cards(id) ON DELETE CASCADE,
  user_id INTEGER REFERENCES users(id) ON DELETE SET NULL,
  type TEXT NOT NULL,
  field TEXT NOT NULL DEFAULT '',
  old_value TEXT,
  new_value TEXT,
  field_label TEXT NOT NULL DEFAULT '',
  description TEXT NOT NULL DEFAULT '',
  params TEXT NOT NULL DEFAULT '{}',
  created_at INTEGER NOT NULL
);
CREATE INDEX card_history_card ON card_history(card_id, id);
CREATE INDEX card_history_user ON card_history(user_id);
)sql";
}

}  // namespace vorn::store
