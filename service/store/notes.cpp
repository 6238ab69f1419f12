/*
 * Stores notes and note folders in SQL through one shared connection. Reads append a condition to
 * a fixed column list and pass each row to one reader per table. Creating a note or folder inserts
 * it, then reads it back by its new id. Folders form a tree through parent_id, which the recursive
 * queries at the end walk up or down.
 */
#include "store/notes.hpp"

#include "core/crypto.hpp"
#include "core/time.hpp"

namespace vorn::store {
namespace {

// The order fixes the indexes in read_note: id is 0 and updated_at is 12, so a column added in the
// middle shifts those after it. The trailing space lets a WHERE clause follow.
constexpr const char* kNoteColumns =
    "SELECT id, uuid, enterprise_id, user_id, card_id, folder_note_id, title, description, info, "
    "tag, status, created_at, updated_at FROM notes ";

CardNote read_note(Query& q) {
  CardNote n;
  n.id = q.int64(0);
  n.uuid = q.text(1);
  n.enterprise_id = q.int64(2);
  n.user_id = q.int64(3);
  n.card_id = q.optional_int64(4);
  n.folder_note_id = q.optional_int64(5);
  n.title = q.optional_text(6);
  n.description = q.optional_text(7);
  n.info = q.text(8);
  n.tag = q.optional_text(9);
  n.status = q.text(10);
  n.created_at = q.int64(11);
  n.updated_at = q.int64(12);
  return n;
}

constexpr const char* kFolderColumns =
    "SELECT id, enterprise_id, user_id, parent_id, card_id, name, emoji, color, created_at, "
    "updated_at FROM note_folders ";

// Fills the struct by position, so the select list, this list and the member order of NoteFolder
// must agree; two swapped integers would still compile.
NoteFolder read_folder(Query& q) {
  return {q.int64(0), q.int64(1), q.int64(2), q.optional_int64(3), q.optional_int64(4),
          q.text(5),  q.text(6),  q.text(7),  q.int64(8),          q.int64(9)};
}

}  // namespace

std::optional<CardNote> NoteRepository::live_by_id(std::int64_t id) {
  auto q = db_.query(std::string(kNoteColumns) + "WHERE id = ? AND excluded_at IS NULL", id);
  if (!q->step()) return std::nullopt;
  return read_note(*q);
}

// Times are in whole seconds, so the higher id settles ties and keeps the order stable.
std::vector<CardNote> NoteRepository::of_card(std::int64_t card_id) {
  auto q =
      db_.query(std::string(kNoteColumns) +
                    "WHERE card_id = ? AND excluded_at IS NULL ORDER BY updated_at DESC, id DESC",
                card_id);
  std::vector<CardNote> list;
  while (q->step()) list.push_back(read_note(*q));
  return list;
}

CardNote NoteRepository::create(const NewNote& note) {
  const std::int64_t now = clock::now_seconds();
  db_.run(
      "INSERT INTO notes (uuid, enterprise_id, user_id, card_id, folder_note_id, title, "
      "description, info, status, created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
      crypto::new_uuid(), note.enterprise_id, note.user_id, note.card_id, note.folder_note_id,
      note.title, note.description, note.info, note.status, now, now);
  // Read the id before another insert runs on this connection. Fetching the row also picks up
  // columns the insert leaves out, such as tag.
  return required(live_by_id(db_.last_insert_id()), "the new note");
}

void NoteRepository::update(std::int64_t id, const std::optional<std::string>& title,
                            const std::optional<std::string>& description,
                            const std::string& info) {
  db_.run("UPDATE notes SET title = ?, description = ?, info = ?, updated_at = ? WHERE id = ?",
          title, description, info, clock::now_seconds(), id);
}

void NoteRepository::move(std::int64_t id, std::optional<std::int64_t> folder_id) {
  db_.run("UPDATE notes SET folder_note_id = ?, updated_at = ? WHERE id = ?", folder_id,
          clock::now_seconds(), id);
}

void NoteRepository::to_trash(std::int64_t id) {
  const std::int64_t now = clock::now_seconds();
  // The row stays in the table; live_by_id and of_card skip it because they require a null
  // excluded_at.
  db_.run("UPDATE notes SET excluded_at = ?, updated_at = ? WHERE id = ?", now, now, id);
}

std::optional<NoteFolder> NoteRepository::folder(std::int64_t id) {
  auto q = db_.query(std::string(kFolderColumns) + "WHERE id = ?", id);
  if (!q->step()) return std::nullopt;
  return read_folder(*q);
}

std::vector<NoteFolder> NoteRepository::folders_of_card(std::int64_t card_id) {
  auto q = db_.query(std::string(kFolderColumns) + "WHERE card_id = ? ORDER BY name, id", card_id);
  std::vector<NoteFolder> list;
  while (q->step()) list.push_back(read_folder(*q));
  return list;
}

NoteFolder NoteRepository::create_folder(const NoteFolder& f) {
  const std::int64_t now = clock::now_seconds();
  db_.run(
      "INSERT INTO note_folders (enterprise_id, user_id, parent_id, card_id, name, emoji, color, "
      "created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
      f.enterprise_id, f.user_id, f.parent_id, f.card_id, f.name, f.emoji, f.color, now, now);
  return required(folder(db_.last_insert_id()), "the new folder");
}

void NoteRepository::update_folder(std::int64_t id, const std::string& name,
                                   const std::string& emoji, const std::string& color) {
  db_.run("UPDATE note_folders SET name = ?, emoji = ?, color = ?, updated_at = ? WHERE id = ?",
          name, emoji, color, clock::now_seconds(), id);
}

void NoteRepository::move_folder(std::int64_t id, std::optional<std::int64_t> parent_id) {
  db_.run("UPDATE note_folders SET parent_id = ?, updated_at = ? WHERE id = ?", parent_id,
          clock::now_seconds(), id);
}

void NoteRepository::remove_folder(std::int64_t id) {
  // Loaded first because its parent is needed below; an unknown id changes nothing.
  const auto gone = folder(id);
  if (!gone) return;
  const std::int64_t now = clock::now_seconds();
  // Children move up one level before the delete: if folder 7 lies under 3, its sub-folders and
  // notes get 3. Under a root folder they get null, so the sub-folders become roots.
  db_.run("UPDATE note_folders SET parent_id = ?, updated_at = ? WHERE parent_id = ?",
          gone->parent_id, now, id);
  // updated_at is left alone, so the notes keep their place in of_card.
  db_.run("UPDATE notes SET folder_note_id = ? WHERE folder_note_id = ?", gone->parent_id, id);
  db_.run("DELETE FROM note_folders WHERE id = ?", id);
}

// Climbs to the root counting from 1: for C in B in A the rows carry 1, 2 and 3, so C gives 3. The
// bound ends the walk at 64 even if parents formed a loop.
int NoteRepository::depth_of(std::int64_t folder_id) {
  auto q = db_.query(
      "WITH RECURSIVE up(id, parent_id, depth) AS ("
      " SELECT id, parent_id, 1 FROM note_folders WHERE id = ?"
      " UNION ALL SELECT f.id, f.parent_id, up.depth + 1 FROM note_folders f"
      " JOIN up ON f.id = up.parent_id WHERE up.depth < 64)"
      " SELECT MAX(depth) FROM up",
      folder_id);
  // MAX over no rows still yields one row, holding null, so an unknown folder gives 0.
  return q->step() && !q->is_null(0) ? static_cast<int>(q->int64(0)) : 0;
}

// Walks down every branch counting from 0 and keeps the deepest: A holding B and D, with C in B,
// gives 2. An unknown folder also gives 0, and the count stops at 64.
int NoteRepository::height_of(std::int64_t folder_id) {
  auto q = db_.query(
      "WITH RECURSIVE down(id, depth) AS ("
      " SELECT id, 0 FROM note_folders WHERE id = ?"
      " UNION ALL SELECT f.id, down.depth + 1 FROM note_folders f"
      " JOIN down ON f.parent_id = down.id WHERE down.depth < 64)"
      " SELECT MAX(depth) FROM down",
      folder_id);
  return q->step() && !q->is_null(0) ? static_cast<int>(q->int64(0)) : 0;
}

// The climb starts with the folder itself, so equal ids match if that folder exists. Ancestors
// more than 64 levels up are not reached.
bool NoteRepository::is_within(std::int64_t folder_id, std::int64_t ancestor_id) {
  auto q = db_.query(
      "WITH RECURSIVE up(id, parent_id, depth) AS ("
      " SELECT id, parent_id, 0 FROM note_folders WHERE id = ?"
      " UNION ALL SELECT f.id, f.parent_id, up.depth + 1 FROM note_folders f"
      " JOIN up ON f.id = up.parent_id WHERE up.depth < 64)"
      " SELECT 1 FROM up WHERE id = ?",
      folder_id, ancestor_id);
  return q->step();
}

}  // namespace vorn::store
