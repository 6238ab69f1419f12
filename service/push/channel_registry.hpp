#pragma once
// Who listens on which channel. Publishing builds the frame once and hands the same shared text
// to every subscriber; delivery itself is the subscriber's business (its own queue and thread).
#include <cstddef>
#include <memory>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "push/broadcaster.hpp"

namespace vorn::push {

class Subscriber {
 public:
  virtual ~Subscriber() = default;
  virtual const std::string& socket_id() const = 0;
  virtual void deliver(std::shared_ptr<const std::string> frame) = 0;
};

class ChannelRegistry : public Broadcaster {
 public:
  // True when newly added, false when already subscribed.
  bool subscribe(const std::string& channel, const std::shared_ptr<Subscriber>& subscriber);
  void unsubscribe(const std::string& channel, const Subscriber* subscriber);
  // Delivers to every subscriber but the one with `except_socket_id`; answers how many.
  std::size_t publish(const std::string& channel, const std::string& event,
                      const std::string& data_text, std::string_view except_socket_id = {});
  void broadcast(const std::string& channel, const std::string& event, const nlohmann::json& data,
                 std::string_view except_socket_id = {}) override;
  std::size_t subscriber_count(const std::string& channel) const;
  std::size_t channel_count() const;

 private:
  mutable std::shared_mutex mutex_;
  std::unordered_map<std::string, std::vector<std::weak_ptr<Subscriber>>> channels_;
};

}  // namespace vorn::push
