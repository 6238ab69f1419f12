#pragma once
// Card deadlines as notifications see them: the ones reached within a span of time, each
// announced to each person once, and a person's deadlines for summaries. Due dates are the
// cards' "yyyy-MM-dd HH:mm:ss" texts (UTC), compared as text.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "store/database.hpp"

namespace vorn::store {

struct ReachedDeadline {
  std::int64_t card_id = 0;
  std::string card_uuid;
  std::string title;
  std::int64_t enterprise_id = 0;
  std::string due_date;
  std::optional<std::int64_t> environment_id;  // where the card was first placed
  std::vector<std::int64_t> people;            // its responsibles, else its creator
};

struct DueCard {
  std::string title;
  std::string due_date;
};

class DeadlineRepository {
 public:
  explicit DeadlineRepository(Connection& connection) : db_(connection) {}

  // The last moment the watch looked at; none before its first look.
  std::optional<std::int64_t> watermark();
  void set_watermark(std::int64_t at);

  // Open cards of live organisations whose due date lies in (after, until].
  std::vector<ReachedDeadline> reached(const std::string& after, const std::string& until);
  // Records that `user_id` was told of this deadline; false when they already were.
  bool record_notice(std::int64_t card_id, const std::string& due_date, std::int64_t user_id,
                     std::int64_t now);

  // Open cards of an organisation the user is responsible for, due in [from, until), soonest
  // first.
  std::vector<DueCard> due_for(std::int64_t user_id, std::int64_t enterprise_id,
                               const std::string& from, const std::string& until,
                               std::int64_t limit);

 private:
  Connection& db_;
};

// "yyyy-MM-dd HH:mm:ss" of a moment, in UTC.
std::string due_date_text(std::int64_t seconds);

}  // namespace vorn::store
