#pragma once
// Replies of the board's reads kept while nothing has been written since they were made: a board
// is read far more often than it changes (every member's window, every reconnect), and a write
// anywhere makes every kept reply stale (store::write_generation).
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

#include "http/request.hpp"
#include "store/users.hpp"

namespace vorn::api {

class BoardReplies {
 public:
  // The key of one reader's request: the database, the user, the address and the scope header.
  static std::string key(const std::string& database, const store::User& user,
                         const http::Request& request);
  // The reply kept under `key` when made at `generation`; shared with the kept copy, not copied.
  std::shared_ptr<const std::string> find(const std::string& key, std::uint64_t generation);
  void keep(std::string key, std::uint64_t generation, std::shared_ptr<const std::string> body);

 private:
  struct Entry {
    std::uint64_t generation;
    std::shared_ptr<const std::string> body;
  };
  static constexpr std::size_t kMaxEntries = 512;
  static constexpr std::size_t kMaxBytes = 16 << 20;  // of kept bodies
  std::mutex mutex_;
  std::unordered_map<std::string, Entry> entries_;
  std::size_t bytes_ = 0;
};

BoardReplies& board_replies();

}  // namespace vorn::api
