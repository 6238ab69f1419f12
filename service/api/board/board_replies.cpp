#include "api/board/board_replies.hpp"

namespace vorn::api {

std::string BoardReplies::key(const std::string& database, const store::User& user,
                              const http::Request& request) {
  std::string key = database;
  key += '\n';
  key += std::to_string(user.id);
  key += '\n';
  key += request.target;
  key += '\n';
  key += request.header("x-enterprise-id");
  return key;
}

std::optional<std::string> BoardReplies::find(const std::string& key, std::uint64_t generation) {
  std::lock_guard lock(mutex_);
  const auto it = entries_.find(key);
  if (it == entries_.end() || it->second.generation != generation) return std::nullopt;
  return it->second.body;
}

void BoardReplies::keep(std::string key, std::uint64_t generation, std::string body) {
  std::lock_guard lock(mutex_);
  // Stale entries go first; a full table of current ones starts over.
  if (entries_.size() >= kMaxEntries) {
    std::erase_if(entries_, [&](const auto& e) { return e.second.generation != generation; });
    if (entries_.size() >= kMaxEntries) entries_.clear();
  }
  entries_.insert_or_assign(std::move(key), Entry{generation, std::move(body)});
}

BoardReplies& board_replies() {
  static BoardReplies replies;
  return replies;
}

}  // namespace vorn::api
