/*
 * Reads and writes conversations, their participants and the per-user row that holds read mark and
 * favourite. Chat rows come back through one shared column list and one reader, which have to stay
 * in step. The ensure methods and the upserts lean on unique keys in the tables: an insert that
 * meets an existing row is ignored or becomes an update, so a repeated call leaves one row. Unread
 * totals are not stored but counted from messages whose id lies above the read mark. No method
 * here opens a transaction, so a caller that needs several statements to succeed together has to
 * open one.
 */
#include "store/chats.hpp"

namespace vorn::store {
namespace {

// read_chat picks these columns by position, from 0 for id to 12 for updated_at, so a column added
// in the middle shifts the indexes after it. The trailing space lets callers append WHERE
// directly.
constexpr const char* kChatColumns =
    "SELECT id, enterprise_id, kind, name, description, color, photo, visibility, "
    "only_admins_can_post, environment_id, created_by, created_at, updated_at FROM chats ";

// The query must already stand on a row; callers step first and check the result.
Chat read_chat(Query& q) {
  Chat c;
  c.id = q.int64(0);
  c.enterprise_id = q.int64(1);
  c.kind = q.text(2);
  c.name = q.text(3);
  c.description = q.optional_text(4);
  c.color = q.text(5);
  c.photo = q.optional_text(6);
  c.visibility = q.text(7);
  c.only_admins_can_post = q.int64(8) != 0;
  // The inserts below name environment_id only for environment conversations and created_by only
  // for channels, hence the optional reads.
  c.environment_id = q.optional_int64(9);
  c.created_by = q.optional_int64(10);
  c.created_at = q.int64(11);
  c.updated_at = q.int64(12);
  return c;
}

// Takes five columns in a row starting at `first`: id, name, email, photo path, colour. Both
// callers pass 1 because their column 0 holds the role.
BoardUser read_user(Query& q, int first) {
  return {q.int64(first), q.text(first + 1), q.text(first + 2), q.optional_text(first + 3),
          q.optional_text(first + 4)};
}

}  // namespace

std::optional<Chat> ChatRepository::by_id(std::int64_t id) {
  auto q = db_.query(std::string(kChatColumns) + "WHERE id = ?", id);
  if (!q->step()) return std::nullopt;
  return read_chat(*q);
}

std::vector<Chat> ChatRepository::of_enterprise(std::int64_t enterprise_id) {
  auto q =
      db_.query(std::string(kChatColumns) + "WHERE enterprise_id = ? ORDER BY id", enterprise_id);
  std::vector<Chat> list;
  while (q->step()) list.push_back(read_chat(*q));
  return list;
}

Chat ChatRepository::ensure_direct(std::int64_t enterprise_id, std::int64_t a, std::int64_t b,
                                   std::int64_t now) {
  // Smaller id first, so both argument orders meet in one conversation: organisation 4 with users
  // 9 and 2 gives "4:2:9" either way.
  const std::string key = std::to_string(enterprise_id) + ":" + std::to_string(std::min(a, b)) +
                          ":" + std::to_string(std::max(a, b));
  // When the key exists the insert does nothing and last_insert_id would not point at this chat,
  // so the row is looked up by its key instead.
  db_.run(
      "INSERT OR IGNORE INTO chats (enterprise_id, kind, direct_key, created_at, updated_at) "
      "VALUES (?, 'direct', ?, ?, ?)",
      enterprise_id, key, now, now);
  auto q = db_.query(std::string(kChatColumns) + "WHERE direct_key = ?", key);
  if (!q->step()) return required(std::optional<Chat>(), "the direct conversation");
  Chat chat = read_chat(*q);
  // Runs for an existing conversation too, so a participant whose row was removed is put back,
  // while a row still present keeps its role and date. With a equal to b the second insert is
  // ignored.
  for (const std::int64_t user : {a, b}) {
    db_.run(
        "INSERT OR IGNORE INTO chat_participants (chat_id, user_id, role, created_at) "
        "VALUES (?, ?, 'member', ?)",
        chat.id, user, now);
  }
  return chat;
}

// The look-up goes by environment_id alone; enterprise_id matters only when the row is made. No
// participant rows are written here, unlike in ensure_direct.
Chat ChatRepository::ensure_environment(std::int64_t enterprise_id, std::int64_t environment_id,
                                        std::int64_t now) {
  db_.run(
      "INSERT OR IGNORE INTO chats (enterprise_id, kind, environment_id, created_at, updated_at) "
      "VALUES (?, 'environment', ?, ?, ?)",
      enterprise_id, environment_id, now, now);
  auto q = db_.query(std::string(kChatColumns) + "WHERE environment_id = ?", environment_id);
  if (!q->step()) return required(std::optional<Chat>(), "the environment conversation");
  return read_chat(*q);
}

Chat ChatRepository::create_channel(const NewChannel& input, std::int64_t now) {
  db_.run(
      "INSERT INTO chats (enterprise_id, kind, name, color, photo, visibility, created_by, "
      "created_at, updated_at) VALUES (?, 'channel', ?, ?, ?, ?, ?, ?, ?)",
      input.enterprise_id, input.name, input.color, input.photo, input.visibility, input.owner_id,
      now, now);
  // Has to be read before set_participant, whose own insert would replace the last id.
  const std::int64_t id = db_.last_insert_id();
  set_participant(id, input.owner_id, "owner", now);
  // Reading the row back also brings in the columns the insert left to their defaults, such as
  // only_admins_can_post.
  return required(by_id(id), "the new channel");
}

// An unknown id changes no row and goes unreported, as in the other updates of this class.
void ChatRepository::rename(std::int64_t id, const std::string& name, std::int64_t now) {
  db_.run("UPDATE chats SET name = ?, updated_at = ? WHERE id = ?", name, now, id);
}

void ChatRepository::describe(std::int64_t id, const std::optional<std::string>& description,
                              std::int64_t now) {
  db_.run("UPDATE chats SET description = ?, updated_at = ? WHERE id = ?", description, now, id);
}

void ChatRepository::set_settings(std::int64_t id, const std::string& visibility,
                                  bool only_admins_can_post, std::int64_t now) {
  db_.run("UPDATE chats SET visibility = ?, only_admins_can_post = ?, updated_at = ? WHERE id = ?",
          visibility, only_admins_can_post ? 1 : 0, now, id);
}

void ChatRepository::remove(std::int64_t id) { db_.run("DELETE FROM chats WHERE id = ?", id); }

void ChatRepository::set_photo(std::int64_t id, const std::optional<std::string>& stored_name,
                               std::int64_t now) {
  db_.run("UPDATE chats SET photo = ?, updated_at = ? WHERE id = ?", stored_name, now, id);
}

// The kind condition matters: a photo name on a direct or environment conversation does not count.
bool ChatRepository::is_picture(const std::string& stored_name) {
  auto q = db_.query("SELECT 1 FROM chats WHERE photo = ? AND kind = 'channel'", stored_name);
  return q->step();
}

// The inner join leaves out participants without a user row. Both rows of a new direct
// conversation carry the same created_at, so u.id settles their order.
std::vector<ChatParticipant> ChatRepository::participant_rows(std::int64_t chat_id) {
  auto q = db_.query(
      "SELECT p.role, u.id, u.name, u.email, u.profile_photo_path, u.color "
      "FROM chat_participants p JOIN users u ON u.id = p.user_id WHERE p.chat_id = ? "
      "ORDER BY p.created_at, u.id",
      chat_id);
  std::vector<ChatParticipant> list;
  while (q->step()) list.push_back({read_user(*q, 1), q->text(0)});
  return list;
}

// Nothing means the user has no row in this conversation, which is different from holding a low
// role.
std::optional<std::string> ChatRepository::participant_role(std::int64_t chat_id,
                                                            std::int64_t user_id) {
  auto q = db_.query("SELECT role FROM chat_participants WHERE chat_id = ? AND user_id = ?",
                     chat_id, user_id);
  if (!q->step()) return std::nullopt;
  return q->text(0);
}

// A conflict changes the role only. created_at keeps its first value, so a promoted member stays
// in the same place in participant_rows.
void ChatRepository::set_participant(std::int64_t chat_id, std::int64_t user_id,
                                     const std::string& role, std::int64_t now) {
  db_.run(
      "INSERT INTO chat_participants (chat_id, user_id, role, created_at) VALUES (?, ?, ?, ?) "
      "ON CONFLICT (chat_id, user_id) DO UPDATE SET role = excluded.role",
      chat_id, user_id, role, now);
}

bool ChatRepository::remove_participant(std::int64_t chat_id, std::int64_t user_id) {
  db_.run("DELETE FROM chat_participants WHERE chat_id = ? AND user_id = ?", chat_id, user_id);
  // changes() speaks of the latest statement, so nothing may run between the delete and this line.
  // False means there was no such participant.
  return db_.changes() > 0;
}

std::vector<std::pair<BoardUser, std::string>> ChatRepository::organisation_members(
    std::int64_t enterprise_id) {
  auto q = db_.query(
      "SELECT m.role, u.id, u.name, u.email, u.profile_photo_path, u.color "
      "FROM enterprise_members m JOIN users u ON u.id = m.user_id WHERE m.enterprise_id = ? "
      "ORDER BY m.created_at, u.id",
      enterprise_id);
  std::vector<std::pair<BoardUser, std::string>> list;
  while (q->step()) list.emplace_back(read_user(*q, 1), q->text(0));
  return list;
}

std::int64_t ChatRepository::last_read(std::int64_t chat_id, std::int64_t user_id) {
  auto q = db_.query("SELECT last_read_id FROM chat_user_state WHERE chat_id = ? AND user_id = ?",
                     chat_id, user_id);
  // A user without a state row has read nothing; 0 lies below the message ids, so everything
  // counts as later.
  return q->step() ? q->int64(0) : 0;
}

void ChatRepository::set_last_read(std::int64_t chat_id, std::int64_t user_id,
                                   std::int64_t message_id) {
  db_.run(
      "INSERT INTO chat_user_state (chat_id, user_id, last_read_id) VALUES (?, ?, ?) "
      "ON CONFLICT (chat_id, user_id) DO UPDATE SET last_read_id = excluded.last_read_id",
      chat_id, user_id, message_id);
}

// MAX guards against calls that arrive out of order: with the mark at 40, a late 35 leaves 40 and
// a 52 moves it to 52.
void ChatRepository::mark_read(std::int64_t chat_id, std::int64_t user_id,
                               std::int64_t message_id) {
  db_.run(
      "INSERT INTO chat_user_state (chat_id, user_id, last_read_id) VALUES (?, ?, ?) "
      "ON CONFLICT (chat_id, user_id) DO UPDATE SET "
      "last_read_id = MAX(last_read_id, excluded.last_read_id)",
      chat_id, user_id, message_id);
}

bool ChatRepository::is_favorite(std::int64_t chat_id, std::int64_t user_id) {
  auto q = db_.query("SELECT is_favorite FROM chat_user_state WHERE chat_id = ? AND user_id = ?",
                     chat_id, user_id);
  return q->step() && q->int64(0) != 0;
}

// Read mark and favourite share one row per chat and user. Each upsert names only its own column,
// so starring a chat does not disturb the mark.
void ChatRepository::set_favorite(std::int64_t chat_id, std::int64_t user_id, bool favorite) {
  db_.run(
      "INSERT INTO chat_user_state (chat_id, user_id, is_favorite) VALUES (?, ?, ?) "
      "ON CONFLICT (chat_id, user_id) DO UPDATE SET is_favorite = excluded.is_favorite",
      chat_id, user_id, favorite ? 1 : 0);
}

// The IS NULL test keeps messages without an author, which `<>` alone would drop because a
// comparison with NULL is not true. With the mark at 10, own message 11, authorless 12, deleted 13
// and another user's 14 give 2. The numbered placeholders let two bound values serve every use.
std::int64_t ChatRepository::unread_count(std::int64_t chat_id, std::int64_t user_id) {
  auto q = db_.query(
      "SELECT COUNT(*) FROM chat_messages m WHERE m.chat_id = ?1 AND m.deleted_at IS NULL "
      "AND (m.user_id IS NULL OR m.user_id <> ?2) AND m.id > IFNULL((SELECT last_read_id FROM "
      "chat_user_state WHERE chat_id = ?1 AND user_id = ?2), 0)",
      chat_id, user_id);
  return q->step() ? q->int64(0) : 0;
}

// Must follow the same rules as unread_count, or list and single view disagree. The user condition
// sits in the ON part so that chats without a state row survive the left join and count from 0.
std::map<std::int64_t, std::int64_t> ChatRepository::unread_counts(std::int64_t enterprise_id,
                                                                   std::int64_t user_id) {
  auto q = db_.query(
      "SELECT m.chat_id, COUNT(*) FROM chat_messages m JOIN chats c ON c.id = m.chat_id "
      "LEFT JOIN chat_user_state s ON s.chat_id = m.chat_id AND s.user_id = ?2 "
      "WHERE c.enterprise_id = ?1 AND m.deleted_at IS NULL "
      "AND (m.user_id IS NULL OR m.user_id <> ?2) AND m.id > IFNULL(s.last_read_id, 0) "
      "GROUP BY m.chat_id",
      enterprise_id, user_id);
  // Conversations with nothing unread yield no group and are missing from the map; a caller has to
  // take a missing key as zero.
  std::map<std::int64_t, std::int64_t> counts;
  while (q->step()) counts[q->int64(0)] = q->int64(1);
  return counts;
}

// The query has no ORDER BY, so the ids come in no promised order.
std::vector<std::int64_t> ChatRepository::favorites(std::int64_t enterprise_id,
                                                    std::int64_t user_id) {
  auto q = db_.query(
      "SELECT s.chat_id FROM chat_user_state s JOIN chats c ON c.id = s.chat_id "
      "WHERE c.enterprise_id = ? AND s.user_id = ? AND s.is_favorite = 1",
      enterprise_id, user_id);
  std::vector<std::int64_t> ids;
  while (q->step()) ids.push_back(q->int64(0));
  return ids;
}

}  // namespace vorn::store
