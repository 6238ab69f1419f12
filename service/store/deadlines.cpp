/*
 * Finds unfinished cards whose due date falls within a window and records who has been notified of
 * which date. Dates are compared as text, which works as long as the bounds and the stored values
 * share the layout due_date_text produces. A stored watermark lets a scan resume where an earlier
 * one stopped, and record_notice tells a repeated notice from a new one.
 */
#include "store/deadlines.hpp"

#include <cstdio>
#include <ctime>

namespace vorn::store {

// Formats in UTC, zero-padded with the largest unit first, so that text order is time order for
// four-digit years. Zero gives 1970-01-01 00:00:00.
std::string due_date_text(std::int64_t seconds) {
  const auto t = static_cast<std::time_t>(seconds);
  std::tm tm{};
  ::gmtime_r(&t, &tm);
  char text[64];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", tm.tm_year + 1900,
                tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
  return text;
}

// Empty when no watermark is stored, which a caller can tell apart from a stored 0.
std::optional<std::int64_t> DeadlineRepository::watermark() {
  auto q = db_.query("SELECT value FROM notification_clock WHERE name = 'deadlines'");
  if (!q->step()) return std::nullopt;
  return q->int64(0);
}

void DeadlineRepository::set_watermark(std::int64_t at) {
  db_.run(
      "INSERT INTO notification_clock (name, value) VALUES ('deadlines', ?) "
      "ON CONFLICT (name) DO UPDATE SET value = excluded.value",
      at);
}

std::vector<ReachedDeadline> DeadlineRepository::reached(const std::string& after,
                                                         const std::string& until) {
  std::vector<ReachedDeadline> out;
  {
    // The window excludes its start and includes its end, so a card due exactly at a bound shared
    // by two consecutive windows is found by just one of them.
    auto q = db_.query(
        "SELECT c.id, c.uuid, c.title, c.enterprise_id, c.due_date, c.user_id, "
        "(SELECT p.environment_id FROM card_pivots p WHERE p.card_id = c.id ORDER BY p.id "
        "LIMIT 1) FROM cards c JOIN enterprises e ON e.id = c.enterprise_id "
        "WHERE c.deleted_at IS NULL AND e.deleted_at IS NULL AND c.date_conclusion IS NULL "
        "AND c.due_date IS NOT NULL AND c.due_date > ? AND c.due_date <= ? ORDER BY c.id",
        after, until);
    while (q->step()) {
      ReachedDeadline d;
      d.card_id = q->int64(0);
      d.card_uuid = q->text(1);
      d.title = q->text(2);
      d.enterprise_id = q->int64(3);
      d.due_date = q->text(4);
      // The creator is only the fallback: with creator 7 and responsibles 3 and 5, people ends as
      // 3 and 5; with no responsibles it stays 7, or empty if there is no creator either.
      if (const auto creator = q->optional_int64(5)) d.people.push_back(*creator);
      d.environment_id = q->optional_int64(6);
      out.push_back(std::move(d));
    }
  }
  for (auto& d : out) {
    // The join leaves out responsibles who are not members of the card's enterprise.
    auto q = db_.query(
        "SELECT r.user_id FROM card_responsibles r JOIN enterprise_members m ON "
        "m.user_id = r.user_id AND m.enterprise_id = ? WHERE r.card_id = ? ORDER BY r.id",
        d.enterprise_id, d.card_id);
    std::vector<std::int64_t> responsibles;
    while (q->step()) responsibles.push_back(q->int64(0));
    if (!responsibles.empty()) d.people = std::move(responsibles);
  }
  return out;
}

bool DeadlineRepository::record_notice(std::int64_t card_id, const std::string& due_date,
                                       std::int64_t user_id, std::int64_t now) {
  db_.run(
      "INSERT OR IGNORE INTO deadline_notices (card_id, due_date, user_id, created_at) "
      "VALUES (?, ?, ?, ?)",
      card_id, due_date, user_id, now);
  // An ignored insert changes no rows, so false means the notice was already there.
  return db_.changes() > 0;
}

std::vector<DueCard> DeadlineRepository::due_for(std::int64_t user_id, std::int64_t enterprise_id,
                                                 const std::string& from, const std::string& until,
                                                 std::int64_t limit) {
  // Here the start is included and the end excluded, the reverse of reached().
  auto q = db_.query(
      "SELECT c.title, c.due_date FROM cards c JOIN card_responsibles r ON r.card_id = c.id "
      "WHERE r.user_id = ? AND c.enterprise_id = ? AND c.deleted_at IS NULL AND "
      "c.date_conclusion IS NULL AND c.due_date >= ? AND c.due_date < ? "
      "ORDER BY c.due_date, c.id LIMIT ?",
      user_id, enterprise_id, from, until, limit);
  std::vector<DueCard> out;
  while (q->step()) out.push_back({q->text(0), q->text(1)});
  return out;
}

}  // namespace vorn::store
