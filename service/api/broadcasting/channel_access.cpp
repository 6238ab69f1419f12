/*
 * The first rule with a verdict, true or false, settles a channel, so the order of add() calls
 * matters when rules overlap.
 */
#include "api/broadcasting/channel_access.hpp"

#include <charconv>

namespace vorn::api {

bool ChannelAccess::may_listen(store::Connection& db, const store::User& user,
                               std::string_view channel) const {
  for (const auto& rule : rules_) {
    if (auto verdict = rule(db, user, channel)) return *verdict;
  }
  return false;
}

std::optional<std::int64_t> channel_id(std::string_view channel, std::string_view prefix) {
  if (!channel.starts_with(prefix)) return std::nullopt;
  const std::string_view digits = channel.substr(prefix.size());
  // Eighteen digits fit in a signed 64-bit integer. "0" passes; "007" does not.
  if (digits.empty() || digits.size() > 18 || (digits.size() > 1 && digits.front() == '0')) {
    return std::nullopt;
  }
  std::int64_t id = 0;
  const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), id);
  // The end check refuses "12a", where from_chars stops after 12 without an error.
  if (ec != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  return id;
}

}  // namespace vorn::api
