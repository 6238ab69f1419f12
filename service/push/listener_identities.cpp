/*
 * Remembers a user for each pair of connection and channel, in a map bounded by a queue of its
 * keys; both change under one mutex.
 */
#include "push/listener_identities.hpp"

namespace vorn::push {

std::string ListenerIdentities::key(std::string_view socket_id, std::string_view channel) {
  std::string k;
  k.reserve(socket_id.size() + channel.size() + 1);
  // The line break keeps pairs apart: "1.1" with "2a" and "1.12" with "a" would otherwise share a
  // key.
  k.append(socket_id).push_back('\n');
  k.append(channel);
  return k;
}

void ListenerIdentities::remember(std::string_view socket_id, std::string_view channel,
                                  std::int64_t user_id) {
  std::string k = key(socket_id, channel);
  std::lock_guard lock(mutex_);
  const auto [it, added] = users_.insert_or_assign(k, user_id);
  // A known key takes the new user but keeps its place in the queue, so order_ holds each key
  // once.
  if (!added) return;
  order_.push_back(std::move(k));
  while (order_.size() > capacity_) {
    users_.erase(order_.front());
    order_.pop_front();
  }
}

std::optional<std::int64_t> ListenerIdentities::user_of(std::string_view socket_id,
                                                        std::string_view channel) const {
  const std::string k = key(socket_id, channel);
  std::lock_guard lock(mutex_);
  const auto it = users_.find(k);
  if (it == users_.end()) return std::nullopt;
  return it->second;
}

}  // namespace vorn::push
