/*
 * Maps channel names to weak references and fans one event out to whoever still lives behind them.
 * Subscribing and unsubscribing take the mutex exclusively, while publishing and counting share
 * it. A broadcast serialises its JSON and goes through publish, which copies the live subscribers
 * under the lock and delivers after releasing it. The registry does not keep a subscriber alive,
 * so expired entries are skipped when read and pruned on later changes to the same channel.
 */
#include "push/channel_registry.hpp"

#include <algorithm>
#include <mutex>

#include "push/frames.hpp"

namespace vorn::push {

bool ChannelRegistry::subscribe(const std::string& channel,
                                const std::shared_ptr<Subscriber>& subscriber) {
  std::unique_lock lock(mutex_);
  auto& list = channels_[channel];
  for (const auto& weak : list) {
    // A repeated subscribe leaves the list as it was, so one publish hands a subscriber the frame
    // once.
    if (weak.lock() == subscriber) return false;
  }
  // Drop entries of connections that went away without unsubscribing.
  std::erase_if(list, [](const std::weak_ptr<Subscriber>& w) { return w.expired(); });
  list.push_back(subscriber);
  return true;
}

void ChannelRegistry::unsubscribe(const std::string& channel, const Subscriber* subscriber) {
  std::unique_lock lock(mutex_);
  const auto it = channels_.find(channel);
  if (it == channels_.end()) return;
  std::erase_if(it->second, [subscriber](const std::weak_ptr<Subscriber>& w) {
    const auto s = w.lock();
    return !s || s.get() == subscriber;
  });
  // Erasing the emptied entry keeps the map from growing with abandoned names and keeps
  // channel_count meaningful.
  if (it->second.empty()) channels_.erase(it);
}

std::size_t ChannelRegistry::publish(const std::string& channel, const std::string& event,
                                     const std::string& data_text,
                                     std::string_view except_socket_id) {
  // Strong references keep the targets alive through delivery, which runs unlocked so that a
  // deliver that calls back into the registry cannot deadlock.
  std::vector<std::shared_ptr<Subscriber>> targets;
  {
    std::shared_lock lock(mutex_);
    const auto it = channels_.find(channel);
    if (it == channels_.end()) return 0;
    targets.reserve(it->second.size());
    for (const auto& weak : it->second) {
      if (auto s = weak.lock()) targets.push_back(std::move(s));
    }
  }
  const auto frame = std::make_shared<const std::string>(event_frame(event, channel, data_text));
  std::size_t delivered = 0;
  for (const auto& s : targets) {
    // The skipped connection is not counted: with 1.1 and 2.2 subscribed and 2.2 excluded, the
    // answer is 1.
    if (!except_socket_id.empty() && s->socket_id() == except_socket_id) continue;
    s->deliver(frame);
    ++delivered;
  }
  return delivered;
}

void ChannelRegistry::broadcast(const std::string& channel, const std::string& event,
                                const nlohmann::json& data, std::string_view except_socket_id) {
  publish(channel, event, data.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace),
          except_socket_id);
}

std::size_t ChannelRegistry::subscriber_count(const std::string& channel) const {
  std::shared_lock lock(mutex_);
  const auto it = channels_.find(channel);
  if (it == channels_.end()) return 0;
  return static_cast<std::size_t>(std::count_if(it->second.begin(), it->second.end(),
                                                [](const auto& w) { return !w.expired(); }));
}

std::size_t ChannelRegistry::channel_count() const {
  std::shared_lock lock(mutex_);
  return channels_.size();
}

}  // namespace vorn::push
