/*
 * Keeps the folder tree as parent_id links in one table, where no parent means a root. Removal
 * takes a folder out by handing its contents to its parent, while is_within and path_to climb the
 * links upward. Both climbs end even if the links form a loop.
 */
#include "store/folders.hpp"

#include <algorithm>

#include "core/time.hpp"

namespace vorn::store {
namespace {

constexpr const char* kColumns =
    "id, enterprise_id, parent_id, name, emoji, created_at, updated_at FROM folders";

Folder read_folder(Query& q) {
  return {q.int64(0), q.int64(1), q.optional_int64(2), q.text(3),
          q.text(4),  q.int64(5), q.int64(6)};
}

}  // namespace

Folder FolderRepository::create(std::int64_t enterprise_id, std::optional<std::int64_t> parent_id,
                                std::int64_t user_id, const std::string& name,
                                const std::string& emoji) {
  const std::int64_t now = clock::now_seconds();
  db_.run(
      "INSERT INTO folders (enterprise_id, parent_id, user_id, name, emoji, created_at, "
      "updated_at) VALUES (?, ?, ?, ?, ?, ?, ?)",
      enterprise_id, parent_id, user_id, name, emoji, now, now);
  return required(by_id(db_.last_insert_id()), "the new folder");
}

std::optional<Folder> FolderRepository::by_id(std::int64_t id) {
  auto q = db_.query(std::string("SELECT ") + kColumns + " WHERE id = ?", id);
  if (!q->step()) return std::nullopt;
  return read_folder(*q);
}

std::vector<Folder> FolderRepository::of_enterprise(std::int64_t enterprise_id) {
  auto q = db_.query(std::string("SELECT ") + kColumns + " WHERE enterprise_id = ? ORDER BY id",
                     enterprise_id);
  std::vector<Folder> list;
  while (q->step()) list.push_back(read_folder(*q));
  return list;
}

void FolderRepository::rename(std::int64_t id, const std::string& name, const std::string& emoji) {
  db_.run("UPDATE folders SET name = ?, emoji = ?, updated_at = ? WHERE id = ?", name, emoji,
          clock::now_seconds(), id);
}

// The parent is written as given. is_within(parent_id, id) tells beforehand whether the new place
// lies inside the folder itself, which would make a loop.
void FolderRepository::move(std::int64_t id, std::optional<std::int64_t> parent_id) {
  db_.run("UPDATE folders SET parent_id = ?, updated_at = ? WHERE id = ?", parent_id,
          clock::now_seconds(), id);
}

void FolderRepository::remove(std::int64_t id) {
  // Read before anything changes, because its parent is where the contents go: with 3 inside 2
  // inside 1, removing 2 puts 3 under 1. Removing a root makes its children roots.
  const auto folder = by_id(id);
  if (!folder) return;
  const std::int64_t now = clock::now_seconds();
  db_.run("UPDATE folders SET parent_id = ?, updated_at = ? WHERE parent_id = ?", folder->parent_id,
          now, id);
  db_.run("UPDATE environments SET folder_id = ?, updated_at = ? WHERE folder_id = ?",
          folder->parent_id, now, id);
  // Comes last, once no folder or environment points at the row.
  db_.run("DELETE FROM folders WHERE id = ?", id);
}

// Collects the folder and its ancestors, then looks for the id among them: with 5 in 3 in 1 the
// set is 5, 3, 1, so is_within(5, 1) holds and is_within(1, 5) does not.
bool FolderRepository::is_within(std::int64_t folder_id, std::int64_t ancestor_id) {
  auto q = db_.query(
      "WITH RECURSIVE up(id, parent_id) AS ("
      "  SELECT id, parent_id FROM folders WHERE id = ?1"
      "  UNION SELECT f.id, f.parent_id FROM folders f JOIN up ON f.id = up.parent_id)"
      " SELECT 1 FROM up WHERE id = ?2",
      folder_id, ancestor_id);
  return q->step();
}

std::vector<Folder> FolderRepository::path_to(std::int64_t id) {
  std::vector<Folder> path;
  std::optional<std::int64_t> next = id;
  // UNION in is_within guards cycles in SQL; here the walk stops at any repeat.
  while (next && path.size() < 1000) {
    auto folder = by_id(*next);
    // A missing folder or a repeat ends the climb and keeps what was gathered, so an unknown id
    // gives an empty path.
    if (!folder ||
        std::any_of(path.begin(), path.end(), [&](const Folder& f) { return f.id == folder->id; }))
      break;
    next = folder->parent_id;
    path.push_back(std::move(*folder));
  }
  std::reverse(path.begin(), path.end());
  return path;
}

}  // namespace vorn::store
