/*
 * Writes the change lines of a card and reads them back together with the user who made them. Both
 * paths share one column list and one row reader, so a line just appended has the same shape as a
 * listed one. Appending inserts first, then reads the new row by its id to pick up the joined
 * user.
 */
#include "store/history.hpp"

#include <stdexcept>

#include "core/time.hpp"

namespace vorn::store {
namespace {

// The order here is what `read_entry` counts on: a column added in the middle shifts each index
// after it.
constexpr const char* kColumns =
    "h.id, h.card_id, h.type, h.field, h.old_value, h.new_value, h.field_label, h.description, "
    "h.params, h.created_at, u.id, u.name, u.email, u.profile_photo_path, u.color, "
    "h.old_relation_card_id, h.new_relation_card_id "
    "FROM card_history h LEFT JOIN users u ON u.id = h.user_id";

HistoryEntry read_entry(Query& q) {
  HistoryEntry e;
  e.id = q.int64(0);
  e.card_id = q.int64(1);
  e.type = q.text(2);
  e.field = q.text(3);
  e.old_value = q.optional_text(4);
  e.new_value = q.optional_text(5);
  e.field_label = q.text(6);
  e.description = q.text(7);
  e.params = q.text(8);
  e.created_at = q.int64(9);
  // Null when the line has no user or the user's row is gone; the LEFT JOIN still keeps the line.
  if (!q.is_null(10)) {
    e.user =
        BoardUser{q.int64(10), q.text(11), q.text(12), q.optional_text(13), q.optional_text(14)};
  }
  e.old_relation_card_id = q.optional_int64(15);
  e.new_relation_card_id = q.optional_int64(16);
  return e;
}

}  // namespace

HistoryEntry HistoryRepository::append(const HistoryChange& change) {
  db_.run(
      "INSERT INTO card_history (card_id, user_id, type, field, old_value, new_value, "
      "field_label, description, params, created_at, old_relation_card_id, new_relation_card_id) "
      "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
      change.card_id, change.user_id, change.type, change.field, change.old_value, change.new_value,
      change.field_label, change.description, change.params, clock::now_seconds(),
      change.old_relation_card_id, change.new_relation_card_id);
  // The id must be taken before another insert on this connection.
  auto q = db_.query(std::string("SELECT ") + kColumns + " WHERE h.id = ?", db_.last_insert_id());
  if (!q->step()) throw std::logic_error("the history entry just written is missing");
  return read_entry(*q);
}

std::vector<HistoryEntry> HistoryRepository::of_card(std::int64_t card_id) {
  auto q =
      db_.query(std::string("SELECT ") + kColumns + " WHERE h.card_id = ? ORDER BY h.id", card_id);
  std::vector<HistoryEntry> list;
  while (q->step()) list.push_back(read_entry(*q));
  return list;
}

}  // namespace vorn::store
