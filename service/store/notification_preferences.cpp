/*
 * Keeps two independent records per user and organisation: the preferences text and the time of
 * the last summary. Both are written as upserts on that pair of ids, so a caller need not know
 * whether a row exists, and both single reads return nothing when there is none. The preferences
 * text passes through unparsed.
 */
#include "store/notification_preferences.hpp"

namespace vorn::store {

std::optional<StoredPreferences> NotificationPreferenceRepository::find(
    std::int64_t user_id, std::int64_t enterprise_id) {
  auto q = db_.query(
      "SELECT record, updated_at FROM notification_preferences WHERE user_id = ? AND "
      "enterprise_id = ?",
      user_id, enterprise_id);
  if (!q->step()) return std::nullopt;
  return StoredPreferences{user_id, enterprise_id, q->text(0), q->int64(1)};
}

void NotificationPreferenceRepository::save(std::int64_t user_id, std::int64_t enterprise_id,
                                            const std::string& record, std::int64_t now) {
  // On a conflict, excluded names the row that could not be inserted, so the new text and time
  // replace the old ones whole; nothing is merged.
  db_.run(
      "INSERT INTO notification_preferences (user_id, enterprise_id, record, updated_at) "
      "VALUES (?, ?, ?, ?) ON CONFLICT (user_id, enterprise_id) DO UPDATE SET "
      "record = excluded.record, updated_at = excluded.updated_at",
      user_id, enterprise_id, record, now);
}

// The join on members drops records of users who have left the organisation, and the deleted_at
// test drops those of deleted organisations. The rows themselves remain, and find still returns
// them.
std::vector<StoredPreferences> NotificationPreferenceRepository::all_live() {
  auto q = db_.query(
      "SELECT p.user_id, p.enterprise_id, p.record, p.updated_at FROM notification_preferences p "
      "JOIN enterprise_members m ON m.enterprise_id = p.enterprise_id AND m.user_id = p.user_id "
      "JOIN enterprises e ON e.id = p.enterprise_id WHERE e.deleted_at IS NULL "
      "ORDER BY p.user_id, p.enterprise_id");
  std::vector<StoredPreferences> out;
  while (q->step()) out.push_back({q->int64(0), q->int64(1), q->text(2), q->int64(3)});
  return out;
}

std::optional<std::int64_t> NotificationPreferenceRepository::last_summary(
    std::int64_t user_id, std::int64_t enterprise_id) {
  auto q = db_.query(
      "SELECT last_sent_at FROM notification_summaries WHERE user_id = ? AND enterprise_id = ?",
      user_id, enterprise_id);
  // No row means no summary time was ever recorded, which callers can tell apart from a time of 0.
  if (!q->step()) return std::nullopt;
  return q->int64(0);
}

void NotificationPreferenceRepository::set_last_summary(std::int64_t user_id,
                                                        std::int64_t enterprise_id,
                                                        std::int64_t at) {
  db_.run(
      "INSERT INTO notification_summaries (user_id, enterprise_id, last_sent_at) VALUES (?, ?, ?) "
      "ON CONFLICT (user_id, enterprise_id) DO UPDATE SET last_sent_at = excluded.last_sent_at",
      user_id, enterprise_id, at);
}

}  // namespace vorn::store
