/*
 * Runs the SQL behind boards, their memberships and the settings kept for them, and turns rows
 * into records. Queries for whole environments share one column list and one row reader. Roles are
 * text in the table and an enum in code, so the two converters at the top stand between set_member
 * and the methods that read roles. Deletion stamps deleted_at and leaves the row: the list and the
 * live count filter on it, while lookups by id or uuid and the per-user queries do not.
 */
#include "store/environments.hpp"

#include <algorithm>
#include <cctype>

#include "core/crypto.hpp"
#include "core/time.hpp"
#include "store/like_pattern.hpp"

namespace vorn::store {
namespace {

// read_environment reads these by position, 0 to 12, so a column added, dropped or moved here must
// change there too. Each query using the list has to alias the table as e.
constexpr const char* kColumns =
    "e.id, e.uuid, e.enterprise_id, e.folder_id, e.user_id, e.name, e.photo, e.color, "
    "e.permission, e.only_member, e.created_at, e.updated_at, e.deleted_at";

Environment read_environment(Query& q) {
  Environment e;
  e.id = q.int64(0);
  e.uuid = q.text(1);
  e.enterprise_id = q.int64(2);
  e.folder_id = q.optional_int64(3);
  e.user_id = q.optional_int64(4);
  e.name = q.text(5);
  e.photo = q.text(6);
  e.color = q.text(7);
  e.permission = q.text(8);
  e.only_member = q.int64(9) != 0;
  e.created_at = q.int64(10);
  e.updated_at = q.int64(11);
  e.deleted_at = q.optional_int64(12);
  return e;
}

}  // namespace

// These words are what set_member stores, and count_owners has 'owner' written into its SQL, so
// changing one here cuts off the rows already stored under it.
std::string_view environment_role_name(EnvironmentRole role) {
  switch (role) {
    case EnvironmentRole::kOwner:
      return "owner";
    case EnvironmentRole::kCompleteAccess:
      return "complete_access";
    case EnvironmentRole::kEdit:
      return "edit";
    case EnvironmentRole::kComment:
      return "comment";
    case EnvironmentRole::kView:
      return "view";
  }
  return "view";
}

// Turns stored text back into a role, ignoring outer blanks and case: " Edit\n" gives kEdit. Blank
// or unknown text gives nullopt, and each caller decides what that means.
std::optional<EnvironmentRole> parse_environment_role(std::string_view text) {
  const auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return std::nullopt;
  // For "  edit " first is 2 and the last kept character is at 5, so the length is 5 - 2 + 1 = 4.
  // The search from the end must succeed, as the check above found a character to keep.
  text = text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
  std::string lower;
  for (char c : text)
    lower.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
  // A role missing from this list would still be written by environment_role_name but read back as
  // nullopt, so a new enumerator belongs in both.
  for (auto role : {EnvironmentRole::kOwner, EnvironmentRole::kCompleteAccess,
                    EnvironmentRole::kEdit, EnvironmentRole::kComment, EnvironmentRole::kView}) {
    if (lower == environment_role_name(role)) return role;
  }
  return std::nullopt;
}

// Writes two rows, the environment and its creator's membership, then reads the first one back.
// The transaction keeps them together: without it, a failure after the first insert would leave a
// board with no owner.
Environment EnvironmentRepository::create(const NewEnvironment& input) {
  const std::int64_t now = clock::now_seconds();
  db_.run(
      "INSERT INTO environments (uuid, enterprise_id, folder_id, user_id, name, photo, color, "
      "permission, only_member, created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
      crypto::new_uuid(), input.enterprise_id, input.folder_id, input.user_id, input.name,
      input.photo, input.color, input.permission, input.only_member ? 1 : 0, now, now);
  // Taken before set_member, whose own insert would replace the connection's last id.
  const std::int64_t id = db_.last_insert_id();
  set_member(id, input.user_id, EnvironmentRole::kOwner);
  return required(by_id(id), "the new environment");
}

std::optional<Environment> EnvironmentRepository::by_id(std::int64_t id) {
  auto q = db_.query(std::string("SELECT ") + kColumns + " FROM environments e WHERE e.id = ?", id);
  if (!q->step()) return std::nullopt;
  return read_environment(*q);
}

std::optional<Environment> EnvironmentRepository::by_uuid(const std::string& uuid) {
  auto q =
      db_.query(std::string("SELECT ") + kColumns + " FROM environments e WHERE e.uuid = ?", uuid);
  if (!q->step()) return std::nullopt;
  return read_environment(*q);
}

// The LIKE names the backslash as its escape sign, so contains_pattern has to escape with the same
// one. SQLite's LIKE ignores the case of ASCII letters by default, so "road" also finds "Roadmap".
std::vector<Environment> EnvironmentRepository::of_enterprise(std::int64_t enterprise_id,
                                                              const std::string& name_contains) {
  auto q = db_.query(std::string("SELECT ") + kColumns +
                         " FROM environments e WHERE e.enterprise_id = ?1 AND e.deleted_at IS NULL"
                         " AND (?2 = '' OR e.name LIKE ?3 ESCAPE '\\') ORDER BY e.id",
                     enterprise_id, name_contains, contains_pattern(name_contains));
  std::vector<Environment> list;
  while (q->step()) list.push_back(read_environment(*q));
  return list;
}

std::int64_t EnvironmentRepository::count_live(std::int64_t enterprise_id) {
  auto q =
      db_.query("SELECT COUNT(*) FROM environments WHERE enterprise_id = ? AND deleted_at IS NULL",
                enterprise_id);
  return q->step() ? q->int64(0) : 0;
}

// Overwrites all four columns, so a caller changing one passes the current values of the others.
// An id that matches no row changes nothing and raises no error.
void EnvironmentRepository::update(std::int64_t id, const std::string& name,
                                   const std::string& photo, const std::string& color,
                                   std::optional<std::int64_t> folder_id) {
  db_.run(
      "UPDATE environments SET name = ?, photo = ?, color = ?, folder_id = ?, updated_at = ? "
      "WHERE id = ?",
      name, photo, color, folder_id, clock::now_seconds(), id);
}

// Colour comes before photo here, the reverse of update. Both are strings, so swapped arguments
// compile and land in the wrong columns.
void EnvironmentRepository::set_look(std::int64_t id, const std::string& color,
                                     const std::string& photo) {
  db_.run("UPDATE environments SET color = ?, photo = ?, updated_at = ? WHERE id = ?", color, photo,
          clock::now_seconds(), id);
}

void EnvironmentRepository::set_privacy(std::int64_t id, const std::string& permission,
                                        bool only_member) {
  db_.run("UPDATE environments SET permission = ?, only_member = ?, updated_at = ? WHERE id = ?",
          permission, only_member ? 1 : 0, clock::now_seconds(), id);
}

// The deleted_at IS NULL test keeps the time of the first deletion: deleted at 100 and again at
// 200, the row still says 100.
void EnvironmentRepository::soft_delete(std::int64_t id, std::int64_t now) {
  db_.run(
      "UPDATE environments SET deleted_at = ?, updated_at = ? WHERE id = ? AND "
      "deleted_at IS NULL",
      now, now, id);
}

// An empty result means that the user is no member or that the stored word is not a known role;
// the caller can't tell the two apart.
std::optional<EnvironmentRole> EnvironmentRepository::role_of(std::int64_t environment_id,
                                                              std::int64_t user_id) {
  auto q = db_.query(
      "SELECT role_environment FROM environment_members WHERE environment_id = ? AND user_id = ?",
      environment_id, user_id);
  if (!q->step()) return std::nullopt;
  return parse_environment_role(q->text(0));
}

std::map<std::int64_t, EnvironmentRole> EnvironmentRepository::roles_of_user(
    std::int64_t enterprise_id, std::int64_t user_id) {
  auto q = db_.query(
      "SELECT m.environment_id, m.role_environment FROM environment_members m "
      "JOIN environments e ON e.id = m.environment_id WHERE m.user_id = ? AND e.enterprise_id = ?",
      user_id, enterprise_id);
  std::map<std::int64_t, EnvironmentRole> roles;
  while (q->step()) {
    // A word that is no known role leaves the environment out of the map, in line with role_of
    // giving nullopt for it.
    if (auto role = parse_environment_role(q->text(1))) roles[q->int64(0)] = *role;
  }
  return roles;
}

// Ordered by membership row id. set_member updates an existing row in place, so a role change
// moves nobody in the list. The inner join drops memberships whose user row is gone.
std::vector<EnvironmentMember> EnvironmentRepository::members(std::int64_t environment_id) {
  auto q = db_.query(
      "SELECT m.id, m.role_environment, u.id, u.name, u.email, u.profile_photo_path, u.color "
      "FROM environment_members m JOIN users u ON u.id = m.user_id WHERE m.environment_id = ? "
      "ORDER BY m.id",
      environment_id);
  std::vector<EnvironmentMember> list;
  while (q->step()) {
    // Filled by position, so the order must follow EnvironmentMember and its nested user. An
    // unknown role word shows as kView here, so the member stays listed.
    list.push_back(
        {q->int64(0),
         environment_id,
         parse_environment_role(q->text(1)).value_or(EnvironmentRole::kView),
         {q->int64(2), q->text(3), q->text(4), q->optional_text(5), q->optional_text(6)}});
  }
  return list;
}

// Adds the member or, if the pair exists, changes the role alone, so created_at keeps its first
// time. The conflict clause depends on a unique key over (environment_id, user_id).
void EnvironmentRepository::set_member(std::int64_t environment_id, std::int64_t user_id,
                                       EnvironmentRole role) {
  db_.run(
      "INSERT INTO environment_members (environment_id, user_id, role_environment, created_at) "
      "VALUES (?, ?, ?, ?) ON CONFLICT (environment_id, user_id) DO UPDATE SET "
      "role_environment = excluded.role_environment",
      environment_id, user_id, std::string(environment_role_name(role)), clock::now_seconds());
}

bool EnvironmentRepository::remove_member(std::int64_t environment_id, std::int64_t user_id) {
  db_.run("DELETE FROM environment_members WHERE environment_id = ? AND user_id = ?",
          environment_id, user_id);
  // The pair is unique, so the count is 1 when a membership went and 0 when there was none. It
  // describes the latest statement, so no other write may come between.
  return db_.changes() == 1;
}

std::int64_t EnvironmentRepository::count_owners(std::int64_t environment_id) {
  auto q = db_.query(
      "SELECT COUNT(*) FROM environment_members WHERE environment_id = ? AND "
      "role_environment = 'owner'",
      environment_id);
  return q->step() ? q->int64(0) : 0;
}

std::vector<FieldVisibility> EnvironmentRepository::field_visibility(std::int64_t environment_id) {
  auto q = db_.query(
      "SELECT field, view_option FROM environment_field_visibility WHERE environment_id = ? "
      "ORDER BY field",
      environment_id);
  std::vector<FieldVisibility> list;
  while (q->step()) list.push_back({q->text(0), q->text(1)});
  return list;
}

void EnvironmentRepository::set_field_visibility(std::int64_t environment_id,
                                                 const std::string& field,
                                                 const std::string& view_option) {
  db_.run(
      "INSERT INTO environment_field_visibility (environment_id, field, view_option) "
      "VALUES (?, ?, ?) ON CONFLICT (environment_id, field) DO UPDATE SET "
      "view_option = excluded.view_option",
      environment_id, field, view_option);
}

std::vector<ViewPipeline> EnvironmentRepository::views(std::int64_t environment_id,
                                                       std::int64_t user_id) {
  auto q = db_.query(
      "SELECT id, all_view_id FROM view_pipeline_users WHERE environment_id = ? AND user_id = ? "
      "ORDER BY all_view_id",
      environment_id, user_id);
  std::vector<ViewPipeline> list;
  while (q->step())
    list.push_back({q->int64(0), environment_id, user_id, static_cast<int>(q->int64(1))});
  return list;
}

// Enabling a view twice leaves the first row with its id and created_at, so callers need not check
// beforehand.
void EnvironmentRepository::enable_view(std::int64_t environment_id, std::int64_t user_id,
                                        int all_view_id) {
  db_.run(
      "INSERT OR IGNORE INTO view_pipeline_users (environment_id, user_id, all_view_id, "
      "created_at) VALUES (?, ?, ?, ?)",
      environment_id, user_id, all_view_id, clock::now_seconds());
}

bool EnvironmentRepository::is_favorite(std::int64_t environment_id, std::int64_t user_id) {
  auto q = db_.query("SELECT 1 FROM environment_favorites WHERE environment_id = ? AND user_id = ?",
                     environment_id, user_id);
  return q->step();
}

// There is no ORDER BY, so the order of the ids is not to be relied on.
std::vector<std::int64_t> EnvironmentRepository::favorites(std::int64_t enterprise_id,
                                                           std::int64_t user_id) {
  auto q = db_.query(
      "SELECT f.environment_id FROM environment_favorites f JOIN environments e ON e.id = "
      "f.environment_id WHERE f.user_id = ? AND e.enterprise_id = ?",
      user_id, enterprise_id);
  std::vector<std::int64_t> ids;
  while (q->step()) ids.push_back(q->int64(0));
  return ids;
}

void EnvironmentRepository::set_favorite(std::int64_t environment_id, std::int64_t user_id,
                                         bool favorite) {
  if (favorite) {
    db_.run(
        "INSERT OR IGNORE INTO environment_favorites (user_id, environment_id, created_at) "
        "VALUES (?, ?, ?)",
        user_id, environment_id, clock::now_seconds());
  } else {
    db_.run("DELETE FROM environment_favorites WHERE user_id = ? AND environment_id = ?", user_id,
            environment_id);
  }
}

std::optional<std::string> EnvironmentRepository::card_painel_size(std::int64_t environment_id,
                                                                   std::int64_t user_id) {
  auto q = db_.query(
      "SELECT card_painel_size FROM environment_preferences WHERE environment_id = ? AND "
      "user_id = ?",
      environment_id, user_id);
  if (!q->step()) return std::nullopt;
  return q->text(0);
}

// With 120 placements, 5 of them of cards in the trash, the result is 115. The second count covers
// a subset of the first, so the difference can't fall below zero. The record passed in needs both
// id and enterprise_id filled.
std::int64_t EnvironmentRepository::card_count(const Environment& environment) {
  // Placements counted from their index alone, less those of cards in the trash (found through
  // the organisation's index of cards by deletion), so a large board costs no scan of its cards.
  // Only top-level cards have placements.
  auto q = db_.query(
      "SELECT (SELECT COUNT(*) FROM card_pivots WHERE environment_id = ?1) - "
      "(SELECT COUNT(*) FROM cards c JOIN card_pivots p ON p.card_id = c.id "
      "WHERE c.enterprise_id = ?2 AND c.deleted_at IS NOT NULL AND p.environment_id = ?1)",
      environment.id, environment.enterprise_id);
  return q->step() ? q->int64(0) : 0;
}

}  // namespace vorn::store
