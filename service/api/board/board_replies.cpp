/*
 * Keeps finished reply bodies in a map behind a mutex and gives one out only for the generation it
 * was made at. A reader builds a key, asks find with the current generation, and on a miss makes
 * the body and passes it to keep. bytes_ follows the map, so every insert and erase has to change
 * both.
 */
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

std::shared_ptr<const std::string> BoardReplies::find(const std::string& key,
                                                      std::uint64_t generation) {
  std::lock_guard lock(mutex_);
  const auto it = entries_.find(key);
  if (it == entries_.end() || it->second.generation != generation) return nullptr;
  return it->second.body;
}

void BoardReplies::keep(std::string key, std::uint64_t generation,
                        std::shared_ptr<const std::string> body) {
  std::lock_guard lock(mutex_);
  // The limit is 4 MiB (16 MiB / 4), so a single reply can't push out a large part of the table.
  if (body->size() > kMaxBytes / 4) return;
  if (const auto it = entries_.find(key); it != entries_.end()) {
    bytes_ -= it->second.body->size();
    entries_.erase(it);
  }
  // Stale entries go first; a full table of current ones starts over.
  if (entries_.size() >= kMaxEntries || bytes_ + body->size() > kMaxBytes) {
    // bytes_ is lowered inside the predicate, while the entry can still be read.
    std::erase_if(entries_, [&](const auto& e) {
      if (e.second.generation == generation) return false;
      bytes_ -= e.second.body->size();
      return true;
    });
    if (entries_.size() >= kMaxEntries || bytes_ + body->size() > kMaxBytes) {
      entries_.clear();
      bytes_ = 0;
    }
  }
  // The size is taken before body is moved into the entry.
  bytes_ += body->size();
  entries_.emplace(std::move(key), Entry{generation, std::move(body)});
}

BoardReplies& board_replies() {
  static BoardReplies replies;
  return replies;
}

}  // namespace vorn::api
