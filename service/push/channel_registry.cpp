/*
 * Keeps a list of listeners for each channel name and hands published events to those still alive.
 * Subscribing and unsubscribing take the mutex exclusively, while publishing and counting share
 * it. Both ways of sending copy the live listeners through listeners_of first and deliver after
 * the mutex is released, so a slow delivery does not hold up subscriptions, and a listener that
 * leaves in between may still get the event.
 */
#include "push/channel_registry.hpp"

#include <algorithm>
#include <mutex>

#include "push/frames.hpp"

namespace vorn::push {

bool ChannelRegistry::subscribe(const std::string& channel,
                                const std::shared_ptr<Subscriber>& subscriber,
                                std::optional<std::int64_t> user_id) {
  std::unique_lock lock(mutex_);
  auto& list = channels_[channel];
  for (const auto& l : list) {
    // A second subscribe by the same live object changes nothing: the entry keeps the user_id
    // given the first time.
    if (l.subscriber.lock() == subscriber) return false;
  }
  // Drop entries of connections that went away without unsubscribing.
  std::erase_if(list, [](const Listener& l) { return l.subscriber.expired(); });
  list.push_back({subscriber, user_id});
  return true;
}

void ChannelRegistry::unsubscribe(const std::string& channel, const Subscriber* subscriber) {
  std::unique_lock lock(mutex_);
  const auto it = channels_.find(channel);
  if (it == channels_.end()) return;
  std::erase_if(it->second, [subscriber](const Listener& l) {
    const auto s = l.subscriber.lock();
    // Expired entries go along with the one asked for, so the list can become empty even when this
    // subscriber was not in it.
    return !s || s.get() == subscriber;
  });
  if (it->second.empty()) channels_.erase(it);
}

std::vector<std::pair<std::shared_ptr<Subscriber>, std::optional<std::int64_t>>>
ChannelRegistry::listeners_of(const std::string& channel) const {
  std::vector<std::pair<std::shared_ptr<Subscriber>, std::optional<std::int64_t>>> targets;
  std::shared_lock lock(mutex_);
  const auto it = channels_.find(channel);
  if (it == channels_.end()) return targets;
  targets.reserve(it->second.size());
  for (const auto& l : it->second) {
    // The shared_ptr taken here keeps the subscriber alive until the caller has delivered to it,
    // even if its connection goes away meanwhile.
    if (auto s = l.subscriber.lock()) targets.emplace_back(std::move(s), l.user_id);
  }
  return targets;
}

std::size_t ChannelRegistry::publish(const std::string& channel, const std::string& event,
                                     const std::string& data_text,
                                     std::string_view except_socket_id) {
  const auto targets = listeners_of(channel);
  if (targets.empty()) return 0;
  const auto frame = std::make_shared<const std::string>(event_frame(event, channel, data_text));
  std::size_t delivered = 0;
  for (const auto& [s, user] : targets) {
    if (!except_socket_id.empty() && s->socket_id() == except_socket_id) continue;
    s->deliver(frame);
    ++delivered;
  }
  return delivered;
}

namespace {
std::string json_text(const nlohmann::json& data) {
  // Invalid UTF-8 in the data is replaced; with the default handler dump would throw.
  return data.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}
}  // namespace

void ChannelRegistry::broadcast(const std::string& channel, const std::string& event,
                                const nlohmann::json& data, std::string_view except_socket_id) {
  publish(channel, event, json_text(data), except_socket_id);
}

void ChannelRegistry::broadcast_to(const std::string& channel, const std::string& event,
                                   const nlohmann::json& data,
                                   const std::set<std::int64_t>& audience,
                                   const nlohmann::json* others,
                                   std::string_view except_socket_id) {
  const auto targets = listeners_of(channel);
  if (targets.empty()) return;
  std::shared_ptr<const std::string> full, reduced;
  for (const auto& [s, user] : targets) {
    if (!except_socket_id.empty() && s->socket_id() == except_socket_id) continue;
    // A listener nobody vouched for is not in any audience.
    const bool in_audience = user && audience.contains(*user);
    // A reference, so that a text built for one listener is kept for the next of its kind. With
    // audience {7}, listeners 7, 8 and an unknown user need two frames: 7 gets `data`, the other
    // two share `others`.
    auto& frame = in_audience ? full : reduced;
    // Must come before the frame is built, which would dereference a null `others`.
    if (!in_audience && !others) continue;
    if (!frame)
      frame = std::make_shared<const std::string>(
          event_frame(event, channel, json_text(in_audience ? data : *others)));
    s->deliver(frame);
  }
}

std::size_t ChannelRegistry::subscriber_count(const std::string& channel) const {
  std::shared_lock lock(mutex_);
  const auto it = channels_.find(channel);
  if (it == channels_.end()) return 0;
  return static_cast<std::size_t>(std::count_if(
      it->second.begin(), it->second.end(), [](const auto& l) { return !l.subscriber.expired(); }));
}

std::size_t ChannelRegistry::channel_count() const {
  std::shared_lock lock(mutex_);
  // Includes channels whose entries have all expired; these stay until the next subscribe or
  // unsubscribe on that channel.
  return channels_.size();
}

}  // namespace vorn::push
