#pragma once
// Who listens on which channel. Publishing builds the frame once and hands the same shared text
// to every subscriber; delivery itself is the subscriber's business (its own queue and thread).
#include <cstddef>
#include <memory>
#include <optional>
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
  // True when newly added, false when already subscribed. `user_id`: who listens, when known
  // (private channels).
  bool subscribe(const std::string& channel, const std::shared_ptr<Subscriber>& subscriber,
                 std::optional<std::int64_t> user_id = std::nullopt);
  void unsubscribe(const std::string& channel, const Subscriber* subscriber);
  // Delivers to every subscriber but the one with `except_socket_id`; answers how many.
  std::size_t publish(const std::string& channel, const std::string& event,
                      const std::string& data_text, std::string_view except_socket_id = {});
  void broadcast(const std::string& channel, const std::string& event, const nlohmann::json& data,
                 std::string_view except_socket_id = {}) override;
  void broadcast_to(const std::string& channel, const std::string& event,
                    const nlohmann::json& data, const std::set<std::int64_t>& audience,
                    const nlohmann::json* others, std::string_view except_socket_id = {}) override;
  std::size_t subscriber_count(const std::string& channel) const;
  std::size_t channel_count() const;

 private:
  struct Listener {
    std::weak_ptr<Subscriber> subscriber;
    std::optional<std::int64_t> user_id;
  };
  // The live subscribers of a channel, each with who listens.
  std::vector<std::pair<std::shared_ptr<Subscriber>, std::optional<std::int64_t>>> listeners_of(
      const std::string& channel) const;
  mutable std::shared_mutex mutex_;
  std::unordered_map<std::string, std::vector<Listener>> channels_;
};

}  // namespace vorn::push
