#pragma once
// Who may listen on which private channel. Each resource family adds the rule for the channels
// it owns; a channel that no rule recognises is refused.
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "store/database.hpp"
#include "store/users.hpp"

namespace vorn::api {

class ChannelAccess {
 public:
  // Answers true or false for channels the rule knows, nothing for the others.
  using Rule = std::function<std::optional<bool>(store::Connection&, const store::User&,
                                                 std::string_view channel)>;
  void add(Rule rule) { rules_.push_back(std::move(rule)); }
  bool may_listen(store::Connection& db, const store::User& user, std::string_view channel) const;

 private:
  std::vector<Rule> rules_;
};

// Parses "<prefix><decimal id>" exactly (no sign, no leading zeros beyond "0", no suffix).
std::optional<std::int64_t> channel_id(std::string_view channel, std::string_view prefix);

}  // namespace vorn::api
