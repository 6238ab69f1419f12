/*
 * Writes, lists and updates users' notifications. Listing, counting and the bulk changes share one
 * scope condition, while changes to a single notification by its owner carry the owner's id in the
 * statement. A null verified_at means unread and a null archived_at means still in the inbox.
 * E-mail follows a separate track in email_state: create marks it pending, the pending queries
 * find it, and mark_emailed closes it.
 */
#include "store/notifications.hpp"

namespace vorn::store {
namespace {

// read takes these columns by position, from id at 0 to created_at at 11, so both must change
// together.
constexpr const char* kColumns =
    "SELECT id, user_id, enterprise_id, notification_type, context, card_id, environment_id, "
    "chat_id, is_invite, verified_at, archived_at, created_at FROM notifications ";

// The owner and, when given, one organisation plus the notices of none. Binds ?1 and ?2.
constexpr const char* kScope =
    "WHERE user_id = ?1 AND (?2 IS NULL OR enterprise_id IS NULL "
    "OR enterprise_id = ?2) ";

Notification read(const Query& q) {
  Notification n;
  n.id = q.int64(0);
  n.user_id = q.int64(1);
  n.enterprise_id = q.optional_int64(2);
  n.notification_type = q.text(3);
  n.context = q.text(4);
  n.card_id = q.optional_int64(5);
  n.environment_id = q.optional_int64(6);
  n.chat_id = q.optional_int64(7);
  n.is_invite = q.int64(8) != 0;
  n.verified_at = q.optional_int64(9);
  n.archived_at = q.optional_int64(10);
  n.created_at = q.int64(11);
  return n;
}

std::vector<Notification> read_all(Query& q) {
  std::vector<Notification> out;
  while (q.step()) out.push_back(read(q));
  return out;
}

// Returns fixed text to append after kScope, with a trailing space so that ORDER BY can follow.
// kAll adds no condition.
std::string shelf_condition(NotificationShelf shelf) {
  switch (shelf) {
    case NotificationShelf::kInbox:
      return "AND archived_at IS NULL ";
    case NotificationShelf::kArchived:
      return "AND archived_at IS NOT NULL ";
    case NotificationShelf::kAll:
      break;
  }
  return {};
}

}  // namespace

// verified_at and archived_at are left out and so start null: a new notification is unread and in
// the inbox. The creation time comes from the caller, not from the clock.
std::int64_t NotificationRepository::create(const NewNotification& n) {
  db_.run(
      "INSERT INTO notifications (user_id, enterprise_id, notification_type, context, card_id, "
      "environment_id, chat_id, is_invite, email_state, created_at) "
      "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
      n.user_id, n.enterprise_id, n.notification_type, n.context, n.card_id, n.environment_id,
      n.chat_id, n.is_invite ? 1 : 0,
      n.email_owed ? std::optional<std::string>("pending") : std::nullopt, n.created_at);
  return db_.last_insert_id();
}

std::optional<Notification> NotificationRepository::by_id(std::int64_t id) {
  auto q = db_.query(std::string(kColumns) + "WHERE id = ?", id);
  if (!q->step()) return std::nullopt;
  return read(*q);
}

std::vector<Notification> NotificationRepository::list(const NotificationScope& scope,
                                                       NotificationShelf shelf, std::int64_t limit,
                                                       std::int64_t offset) {
  // kScope takes ?1 and ?2, so added parameters must start at ?3. For user 5 and organisation 9 it
  // matches that user's rows with organisation 9 or null, but not 10; with a null organisation it
  // matches all of that user's rows.
  auto q = db_.query(std::string(kColumns) + kScope + shelf_condition(shelf) +
                         "ORDER BY created_at DESC, id DESC LIMIT ?3 OFFSET ?4",
                     scope.user_id, scope.enterprise_id, limit, offset);
  return read_all(*q);
}

std::int64_t NotificationRepository::count(const NotificationScope& scope,
                                           NotificationShelf shelf) {
  auto q = db_.query(
      std::string("SELECT COUNT(*) FROM notifications ") + kScope + shelf_condition(shelf),
      scope.user_id, scope.enterprise_id);
  return q->step() ? q->int64(0) : 0;
}

bool NotificationRepository::set_verified(std::int64_t id, std::int64_t owner_id,
                                          std::int64_t now) {
  // COALESCE keeps the first reading time: a row verified at 100 stays at 100 when called again
  // with 200. The row still counts as changed, so the repeat returns true.
  db_.run(
      "UPDATE notifications SET verified_at = COALESCE(verified_at, ?) WHERE id = ? AND "
      "user_id = ?",
      now, id, owner_id);
  return db_.changes() > 0;
}

// An empty time clears archived_at and puts the notification back in the inbox. Archiving again
// replaces the earlier time, unlike set_verified.
bool NotificationRepository::set_archived(std::int64_t id, std::int64_t owner_id,
                                          std::optional<std::int64_t> at) {
  db_.run("UPDATE notifications SET archived_at = ? WHERE id = ? AND user_id = ?", at, id,
          owner_id);
  return db_.changes() > 0;
}

// Only unread rows are touched, so earlier reading times survive and the result counts the newly
// read ones. Archived notifications are included, since the scope does not look at archived_at.
int NotificationRepository::verify_all(const NotificationScope& scope, std::int64_t now) {
  db_.run(std::string("UPDATE notifications SET verified_at = ?3 ") + kScope +
              "AND verified_at IS NULL",
          scope.user_id, scope.enterprise_id, now);
  return db_.changes();
}

int NotificationRepository::archive_all(const NotificationScope& scope, std::int64_t now) {
  db_.run(std::string("UPDATE notifications SET archived_at = ?3 ") + kScope +
              "AND archived_at IS NULL",
          scope.user_id, scope.enterprise_id, now);
  return db_.changes();
}

int NotificationRepository::unarchive_all(const NotificationScope& scope) {
  db_.run(std::string("UPDATE notifications SET archived_at = NULL ") + kScope +
              "AND archived_at IS NOT NULL",
          scope.user_id, scope.enterprise_id);
  return db_.changes();
}

// Rows without an organisation are left out: the pair has no place for null, and pending_email
// matches on an organisation id.
std::vector<std::pair<std::int64_t, std::int64_t>>
NotificationRepository::owners_with_pending_email() {
  auto q = db_.query(
      "SELECT DISTINCT user_id, enterprise_id FROM notifications WHERE email_state = 'pending' "
      "AND enterprise_id IS NOT NULL");
  std::vector<std::pair<std::int64_t, std::int64_t>> out;
  while (q->step()) out.emplace_back(q->int64(0), q->int64(1));
  return out;
}

// Ordered by id, so the oldest go first when the limit cuts the list. A row keeps coming back
// until mark_emailed is called for it.
std::vector<Notification> NotificationRepository::pending_email(std::int64_t user_id,
                                                                std::int64_t enterprise_id,
                                                                std::int64_t limit) {
  auto q = db_.query(std::string(kColumns) +
                         "WHERE user_id = ? AND enterprise_id = ? AND email_state = 'pending' "
                         "ORDER BY id LIMIT ?",
                     user_id, enterprise_id, limit);
  return read_all(*q);
}

void NotificationRepository::mark_emailed(std::int64_t id) {
  db_.run("UPDATE notifications SET email_state = 'sent' WHERE id = ?", id);
}

void NotificationRepository::backdate(std::int64_t id, std::int64_t created_at, bool verified) {
  // A read notification gets its creation time as its reading time; otherwise any reading time is
  // cleared. The archive state is untouched.
  db_.run("UPDATE notifications SET created_at = ?, verified_at = ? WHERE id = ?", created_at,
          verified ? std::optional(created_at) : std::nullopt, id);
}

std::vector<Notification> NotificationRepository::unread_since(std::int64_t user_id,
                                                               std::int64_t enterprise_id,
                                                               std::int64_t since,
                                                               std::int64_t limit) {
  // The bound is strict: with since at 1000, a notification created at 1000 is left out and one at
  // 1001 is included. Unlike kScope, this leaves out notifications of no organisation.
  auto q = db_.query(std::string(kColumns) +
                         "WHERE user_id = ? AND enterprise_id = ? AND created_at > ? AND "
                         "verified_at IS NULL AND archived_at IS NULL "
                         "ORDER BY created_at DESC, id DESC LIMIT ?",
                     user_id, enterprise_id, since, limit);
  return read_all(*q);
}

std::int64_t NotificationRepository::count_unread_since(std::int64_t user_id,
                                                        std::int64_t enterprise_id,
                                                        std::int64_t since) {
  // Keep these conditions the same as in unread_since. Without a limit, the total can exceed the
  // length of that list.
  auto q = db_.query(
      "SELECT COUNT(*) FROM notifications WHERE user_id = ? AND enterprise_id = ? AND "
      "created_at > ? AND verified_at IS NULL AND archived_at IS NULL",
      user_id, enterprise_id, since);
  return q->step() ? q->int64(0) : 0;
}

bool NotificationRepository::has_unread_about_card(std::int64_t user_id, std::int64_t card_id,
                                                   std::string_view type) {
  // The type is compared with the one inside the context JSON, not with the notification_type
  // column. SQLite raises an error if it has to extract from malformed JSON, so context must hold
  // valid JSON.
  auto q = db_.query(
      "SELECT 1 FROM notifications WHERE user_id = ? AND card_id = ? AND verified_at IS NULL "
      "AND archived_at IS NULL AND json_extract(context, '$.type') = ? LIMIT 1",
      user_id, card_id, type);
  return q->step();
}

}  // namespace vorn::store
