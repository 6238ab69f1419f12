#pragma once
// Who asked to listen: the user each private channel's signature was given to, for each push
// connection. The signature names the connection and the channel only (the protocol's form), so
// the service remembers the user when it signs, and the hub reads it back when the connection
// subscribes with that signature. Bounded: the oldest entries go first.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace vorn::push {

class ListenerIdentities {
 public:
  explicit ListenerIdentities(std::size_t capacity = 100'000) : capacity_(capacity) {}

  void remember(std::string_view socket_id, std::string_view channel, std::int64_t user_id);
  std::optional<std::int64_t> user_of(std::string_view socket_id, std::string_view channel) const;

 private:
  static std::string key(std::string_view socket_id, std::string_view channel);
  std::size_t capacity_;
  mutable std::mutex mutex_;
  std::unordered_map<std::string, std::int64_t> users_;
  std::deque<std::string> order_;  // keys, oldest first
};

}  // namespace vorn::push
