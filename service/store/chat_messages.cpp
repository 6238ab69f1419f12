/*
 * Stores and reads the messages of conversations, with their files, mentions and reactions,
 * through SQL on one shared connection. Message reads share one column list and one row reader, so
 * a whole message comes back with its author in a single query. Files, mentions and reactions are
 * fetched apart, by a list of message ids, which lets a caller load a page first and then each
 * kind of extra with one query. Message ids stand for time order throughout: paging, the newest
 * message and search results sort by id, not by the sending time.
 */
#include "store/chat_messages.hpp"

#include <nlohmann/json.hpp>

#include "store/like_pattern.hpp"

namespace vorn::store {
namespace {

// The order here is a contract with read_message, which reads by position, so a column added in
// the middle shifts the rest. The LEFT JOIN keeps messages whose user_id is NULL, as it becomes
// when the user is deleted. The trailing space lets callers append their WHERE directly.
constexpr const char* kMessageColumns =
    "SELECT m.id, m.chat_id, m.text, m.parent_id, m.forwarded_from, m.system_kind, "
    "m.system_target_id, m.system_target_name, m.system_new_value, m.sent_at, m.edited_at, "
    "m.deleted_at, u.id, u.name, u.email, u.profile_photo_path, u.color "
    "FROM chat_messages m LEFT JOIN users u ON u.id = m.user_id ";

ChatMessage read_message(Query& q) {
  ChatMessage m;
  m.id = q.int64(0);
  m.chat_id = q.int64(1);
  m.text = q.optional_text(2);
  m.parent_id = q.optional_int64(3);
  m.forwarded_from = q.optional_text(4);
  m.system_kind = q.optional_text(5);
  m.system_target_id = q.optional_int64(6);
  m.system_target_name = q.optional_text(7);
  m.system_new_value = q.optional_text(8);
  m.sent_at = q.int64(9);
  m.edited_at = q.optional_int64(10);
  m.deleted_at = q.optional_int64(11);
  // Column 12 is u.id, NULL only when the join found no user; the author then stays empty instead
  // of becoming a user with id 0.
  if (!q.is_null(12)) {
    m.author =
        BoardUser{q.int64(12), q.text(13), q.text(14), q.optional_text(15), q.optional_text(16)};
  }
  return m;
}

// A list of ids as JSON array text, for `IN (SELECT value FROM json_each(?))`.
std::string id_list(const std::vector<std::int64_t>& ids) { return nlohmann::json(ids).dump(); }

std::vector<ChatMessage> read_all(Query& q) {
  std::vector<ChatMessage> list;
  while (q.step()) list.push_back(read_message(q));
  return list;
}

// Reads six consecutive columns starting at `first`, in the field order of ChatFile: id,
// message_id, stored_name, name, type, size. Queries that use it must select them in that order.
ChatFile read_file(Query& q, int first) {
  return {q.int64(first),    q.int64(first + 1), q.text(first + 2),
          q.text(first + 3), q.text(first + 4),  q.int64(first + 5)};
}

// The outer parentheses matter: file_filter puts AND or AND NOT in front, and without them the OR
// would escape the other conditions. It expects the files table under the alias f.
constexpr const char* kMediaCondition = "(f.type LIKE 'image/%' OR f.type LIKE 'video/%')";

// Gives a piece of SQL to append after an existing WHERE condition. It is built from constants
// only, so no caller text enters the statement, and it adds no placeholders to bind.
std::string file_filter(std::optional<bool> media) {
  if (!media) return "";
  return *media ? std::string(" AND ") + kMediaCondition
                : std::string(" AND NOT ") + kMediaCondition;
}

}  // namespace

std::int64_t ChatMessageRepository::create(const NewChatMessage& in) {
  db_.run(
      "INSERT INTO chat_messages (chat_id, user_id, text, parent_id, forwarded_from, system_kind, "
      "system_target_id, system_target_name, system_new_value, sent_at) "
      "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
      in.chat_id, in.user_id, in.text, in.parent_id, in.forwarded_from, in.system_kind,
      in.system_target_id, in.system_target_name, in.system_new_value, in.sent_at);
  // The id column is the table's INTEGER PRIMARY KEY, so SQLite's last inserted rowid is the
  // message id. It has to be read before another insert on this connection replaces it.
  return db_.last_insert_id();
}

std::optional<ChatMessage> ChatMessageRepository::by_id(std::int64_t id) {
  auto q = db_.query(std::string(kMessageColumns) + "WHERE m.id = ?", id);
  if (!q->step()) return std::nullopt;
  return read_message(*q);
}

// Deleted and system messages are included, so a deleted one keeps its place in the conversation
// as a row without text.
std::vector<ChatMessage> ChatMessageRepository::page(std::int64_t chat_id,
                                                     std::optional<std::int64_t> before_id,
                                                     std::int64_t offset, std::int64_t limit) {
  // With `before_id` the offset is ignored. Starting from an id keeps the pages steady while new
  // messages arrive: before 120 with limit 20 gives the 20 newest messages whose id is below 120.
  if (before_id) {
    auto q = db_.query(std::string(kMessageColumns) +
                           "WHERE m.chat_id = ? AND m.id < ? ORDER BY m.id DESC LIMIT ?",
                       chat_id, *before_id, limit);
    return read_all(*q);
  }
  // Offsets count from the newest message: limit 20 with offset 40 skips the 40 newest and gives
  // the next 20, fewer near the start of the conversation.
  auto q = db_.query(
      std::string(kMessageColumns) + "WHERE m.chat_id = ? ORDER BY m.id DESC LIMIT ? OFFSET ?",
      chat_id, limit, offset);
  return read_all(*q);
}

// Counts the same rows that page walks through, deleted and system messages included, so the total
// fits its offsets.
std::int64_t ChatMessageRepository::count(std::int64_t chat_id) {
  auto q = db_.query("SELECT COUNT(*) FROM chat_messages WHERE chat_id = ?", chat_id);
  return q->step() ? q->int64(0) : 0;
}

std::int64_t ChatMessageRepository::count_newer(std::int64_t chat_id, std::int64_t id) {
  auto q =
      db_.query("SELECT COUNT(*) FROM chat_messages WHERE chat_id = ? AND id >= ?", chat_id, id);
  return q->step() ? q->int64(0) : 0;
}

std::optional<ChatMessage> ChatMessageRepository::newest(std::int64_t chat_id) {
  auto q = db_.query(
      std::string(kMessageColumns) + "WHERE m.chat_id = ? ORDER BY m.id DESC LIMIT 1", chat_id);
  if (!q->step()) return std::nullopt;
  return read_message(*q);
}

// The result has no promised order, unknown ids are simply absent and a repeated id gives one
// message, so callers should match by id rather than by position.
std::vector<ChatMessage> ChatMessageRepository::by_ids(const std::vector<std::int64_t>& ids) {
  if (ids.empty()) return {};
  auto q =
      db_.query(std::string(kMessageColumns) + "WHERE m.id IN (SELECT value FROM json_each(?))",
                id_list(ids));
  return read_all(*q);
}

void ChatMessageRepository::add_file(std::int64_t message_id, const ChatFile& f) {
  db_.run(
      "INSERT INTO chat_message_files (message_id, stored_name, name, type, size) "
      "VALUES (?, ?, ?, ?, ?)",
      message_id, f.stored_name, f.name, f.type, f.size);
}

// Messages without files have no entry in the map, so look ids up with find rather than at. Within
// a message the files keep the order they were added.
std::map<std::int64_t, std::vector<ChatFile>> ChatMessageRepository::files_of(
    const std::vector<std::int64_t>& ids) {
  std::map<std::int64_t, std::vector<ChatFile>> files;
  if (ids.empty()) return files;
  auto q = db_.query(
      "SELECT id, message_id, stored_name, name, type, size FROM chat_message_files "
      "WHERE message_id IN (SELECT value FROM json_each(?)) ORDER BY id",
      id_list(ids));
  while (q->step()) {
    ChatFile f = read_file(*q, 0);
    files[f.message_id].push_back(std::move(f));
  }
  return files;
}

std::optional<ChatFile> ChatMessageRepository::file_by_stored_name(const std::string& name) {
  auto q = db_.query(
      "SELECT id, message_id, stored_name, name, type, size FROM chat_message_files "
      "WHERE stored_name = ?",
      name);
  if (!q->step()) return std::nullopt;
  return read_file(*q, 0);
}

// The file rows hang on the messages and those on the chat by cascading deletes, so the names have
// to be collected before the chat row is deleted.
std::vector<std::string> ChatMessageRepository::stored_names_of_chat(std::int64_t chat_id) {
  auto q = db_.query(
      "SELECT f.stored_name FROM chat_message_files f JOIN chat_messages m ON m.id = f.message_id "
      "WHERE m.chat_id = ?",
      chat_id);
  std::vector<std::string> names;
  while (q->step()) names.push_back(q->text(0));
  return names;
}

// An empty `user_id` is stored as NULL, the broadcast mention. Repeating a mention does nothing:
// the unique index covers IFNULL(user_id, 0), so even a second broadcast conflicts and is ignored,
// although SQLite treats plain NULLs as distinct.
void ChatMessageRepository::add_mention(std::int64_t message_id,
                                        std::optional<std::int64_t> user_id) {
  db_.run("INSERT OR IGNORE INTO chat_mentions (message_id, user_id) VALUES (?, ?)", message_id,
          user_id);
}

std::map<std::int64_t, std::vector<std::int64_t>> ChatMessageRepository::mentions_of(
    const std::vector<std::int64_t>& ids) {
  std::map<std::int64_t, std::vector<std::int64_t>> mentions;
  if (ids.empty()) return mentions;
  auto q = db_.query(
      "SELECT message_id, IFNULL(user_id, 0) FROM chat_mentions "
      "WHERE message_id IN (SELECT value FROM json_each(?)) ORDER BY rowid",
      id_list(ids));
  while (q->step()) mentions[q->int64(0)].push_back(q->int64(1));
  return mentions;
}

// Tries the delete first and lets its row count decide, which saves a separate lookup. A first
// call with an emoji deletes nothing, inserts and returns true; the same call again deletes one
// row and returns false. Other emojis of the same user are untouched.
bool ChatMessageRepository::toggle_reaction(std::int64_t message_id, std::int64_t user_id,
                                            const std::string& emoji, std::int64_t now) {
  db_.run("DELETE FROM chat_reactions WHERE message_id = ? AND user_id = ? AND emoji = ?",
          message_id, user_id, emoji);
  if (db_.changes() > 0) return false;
  db_.run("INSERT INTO chat_reactions (message_id, user_id, emoji, created_at) VALUES (?, ?, ?, ?)",
          message_id, user_id, emoji, now);
  return true;
}

std::map<std::int64_t, Reactions> ChatMessageRepository::reactions_of(
    const std::vector<std::int64_t>& ids) {
  std::map<std::int64_t, Reactions> reactions;
  if (ids.empty()) return reactions;
  // Times are whole seconds, so reactions given within the same second are put in order by rowid.
  auto q = db_.query(
      "SELECT r.message_id, r.emoji, u.id, u.name, u.email, u.profile_photo_path, u.color "
      "FROM chat_reactions r JOIN users u ON u.id = r.user_id "
      "WHERE r.message_id IN (SELECT value FROM json_each(?)) ORDER BY r.created_at, r.rowid",
      id_list(ids));
  while (q->step()) {
    reactions[q->int64(0)].emplace_back(
        q->text(1),
        BoardUser{q->int64(2), q->text(3), q->text(4), q->optional_text(5), q->optional_text(6)});
  }
  return reactions;
}

void ChatMessageRepository::edit(std::int64_t id, const std::string& text, std::int64_t now) {
  db_.run("UPDATE chat_messages SET text = ?, edited_at = ? WHERE id = ?", text, now, id);
}

// The names are handed back because their rows vanish here; the stored files themselves are not
// touched. A second call finds no file rows, returns an empty list and moves the deletion time to
// the new `now`.
std::vector<std::string> ChatMessageRepository::mark_deleted(std::int64_t id, std::int64_t now) {
  std::vector<std::string> stored;
  {
    // Must run before the DELETE below. The inner block ends the query, and with it the open read,
    // before the writes begin.
    auto q = db_.query("SELECT stored_name FROM chat_message_files WHERE message_id = ?", id);
    while (q->step()) stored.push_back(q->text(0));
  }
  db_.run("UPDATE chat_messages SET text = NULL, deleted_at = ? WHERE id = ?", now, id);
  db_.run("DELETE FROM chat_message_files WHERE message_id = ?", id);
  db_.run("DELETE FROM chat_mentions WHERE message_id = ?", id);
  db_.run("DELETE FROM chat_reactions WHERE message_id = ?", id);
  return stored;
}

std::vector<ChatMessage> ChatMessageRepository::search(const std::vector<std::int64_t>& chat_ids,
                                                       const std::string& text, std::int64_t offset,
                                                       std::int64_t limit) {
  // Text comes through contains_pattern and is matched with backslash as the escape character; the
  // doubled backslash is C++ spelling for one in SQL. LIKE ignores case for ASCII letters only. An
  // empty list of chats becomes an empty JSON array and matches nothing.
  auto q = db_.query(std::string(kMessageColumns) +
                         "WHERE m.chat_id IN (SELECT value FROM json_each(?)) "
                         "AND m.deleted_at IS NULL AND m.system_kind IS NULL "
                         "AND m.text LIKE ? ESCAPE '\\' ORDER BY m.id DESC LIMIT ? OFFSET ?",
                     id_list(chat_ids), contains_pattern(text), limit, offset);
  return read_all(*q);
}

// Repeats the conditions of search; change both, and search_groups, together or totals and pages
// drift apart.
std::int64_t ChatMessageRepository::search_count(const std::vector<std::int64_t>& chat_ids,
                                                 const std::string& text) {
  auto q = db_.query(
      "SELECT COUNT(*) FROM chat_messages m WHERE m.chat_id IN (SELECT value FROM json_each(?)) "
      "AND m.deleted_at IS NULL AND m.system_kind IS NULL AND m.text LIKE ? ESCAPE '\\'",
      id_list(chat_ids), contains_pattern(text));
  return q->step() ? q->int64(0) : 0;
}

std::vector<std::pair<std::int64_t, std::int64_t>> ChatMessageRepository::search_groups(
    const std::vector<std::int64_t>& chat_ids, const std::string& text) {
  // Conversations with equal counts are ordered by their newest match: with 3 matches each, one
  // whose latest match is id 50 comes before one at id 40. Conversations without a match give no
  // group.
  auto q = db_.query(
      "SELECT m.chat_id, COUNT(*) AS n FROM chat_messages m "
      "WHERE m.chat_id IN (SELECT value FROM json_each(?)) AND m.deleted_at IS NULL "
      "AND m.system_kind IS NULL AND m.text LIKE ? ESCAPE '\\' "
      "GROUP BY m.chat_id ORDER BY n DESC, MAX(m.id) DESC",
      id_list(chat_ids), contains_pattern(text));
  std::vector<std::pair<std::int64_t, std::int64_t>> groups;
  while (q->step()) groups.emplace_back(q->int64(0), q->int64(1));
  return groups;
}

std::vector<ChatFileEntry> ChatMessageRepository::files(std::int64_t chat_id,
                                                        const std::string& name_contains,
                                                        std::optional<bool> media,
                                                        std::int64_t offset, std::int64_t limit) {
  auto q = db_.query(
      "SELECT f.id, f.message_id, f.stored_name, f.name, f.type, f.size, m.sent_at, "
      "u.id, u.name, u.email, u.profile_photo_path, u.color "
      "FROM chat_message_files f JOIN chat_messages m ON m.id = f.message_id "
      "LEFT JOIN users u ON u.id = m.user_id "
      "WHERE m.chat_id = ? AND m.deleted_at IS NULL AND f.name LIKE ? ESCAPE '\\'" +
          file_filter(media) + " ORDER BY f.id DESC LIMIT ? OFFSET ?",
      chat_id, contains_pattern(name_contains), limit, offset);
  std::vector<ChatFileEntry> list;
  while (q->step()) {
    ChatFileEntry e{read_file(*q, 0), q->int64(6), std::nullopt};
    // Column 7 is u.id; the file stays listed without a sender when its message has no user.
    if (!q->is_null(7)) {
      e.sender = BoardUser{q->int64(7), q->text(8), q->text(9), q->optional_text(10),
                           q->optional_text(11)};
    }
    list.push_back(std::move(e));
  }
  return list;
}

// Needs no join to users, since the LEFT JOIN in files neither drops nor multiplies rows.
std::int64_t ChatMessageRepository::files_count(std::int64_t chat_id,
                                                const std::string& name_contains,
                                                std::optional<bool> media) {
  auto q = db_.query(
      "SELECT COUNT(*) FROM chat_message_files f JOIN chat_messages m ON m.id = f.message_id "
      "WHERE m.chat_id = ? AND m.deleted_at IS NULL AND f.name LIKE ? ESCAPE '\\'" +
          file_filter(media),
      chat_id, contains_pattern(name_contains));
  return q->step() ? q->int64(0) : 0;
}

}  // namespace vorn::store
