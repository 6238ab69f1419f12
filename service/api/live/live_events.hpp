#pragma once
// Live events a request publishes once its changes are committed, with the channel names the
// client subscribes to. Events that repeat the caller's own change skip the caller's push
// connection, named by the request's `X-Socket-Id` header.
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "http/request.hpp"
#include "push/broadcaster.hpp"

namespace vorn::api {

std::string enterprise_channel(std::int64_t enterprise_id);
std::string member_channel(std::int64_t enterprise_id, std::int64_t user_id);
std::string environment_channel(std::int64_t enterprise_id, std::int64_t environment_id);
std::string user_channel(std::int64_t user_id);

class LiveEvents {
 public:
  LiveEvents(push::Broadcaster& broadcaster, const http::Request& request);

  // Queues an event; `actor_id` is added to its data. With `to_acting_window` the caller's own
  // connection receives it too (the history list applies the caller's own lines).
  void add(std::string channel, std::string event, nlohmann::json data, std::int64_t actor_id,
           bool to_acting_window = false);
  // Queues an event that the listeners of `audience` receive as `data`, every other listener as
  // `others`, or nothing when `others` is null (`actor_id` added to both).
  void add_for(std::string channel, std::string event, nlohmann::json data,
               std::set<std::int64_t> audience, nlohmann::json others, std::int64_t actor_id,
               bool to_acting_window = false);
  // Queues the work of building events (reading the records they carry and turning them into
  // JSON) for `publish`, which runs it in its place in the queue: after the commit, so that it
  // is not done while other writers wait. What it reads must outlive `publish`.
  void later(std::function<void()> build);
  // Sends every queued event, in order; call after the commit.
  void publish();

 private:
  struct Event {
    std::string channel;
    std::string name;
    nlohmann::json data;
    bool to_acting_window;
    std::function<void()> build;  // set for queued building work instead of an event
    std::optional<std::set<std::int64_t>> audience;  // with `others`: for these listeners only
    nlohmann::json others;
  };
  void send(const Event& event) const;
  push::Broadcaster& broadcaster_;
  std::string socket_id_;
  std::vector<Event> events_;
};

}  // namespace vorn::api
