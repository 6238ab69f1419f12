/*
 * Builds channel names and keeps a request's outgoing events in one queue until publish hands them
 * to the broadcaster. Finished events and callbacks share that queue, so their order holds. The
 * socket id read at construction is what send passes as the connection to leave out.
 */
#include "api/live/live_events.hpp"

#include "push/signature.hpp"

namespace vorn::api {

std::string enterprise_channel(std::int64_t enterprise_id) {
  return "private-enterprise." + std::to_string(enterprise_id);
}

// Enterprise 7 and user 3 give "private-enterprise.7.user.3".
std::string member_channel(std::int64_t enterprise_id, std::int64_t user_id) {
  return enterprise_channel(enterprise_id) + ".user." + std::to_string(user_id);
}

std::string environment_channel(std::int64_t enterprise_id, std::int64_t environment_id) {
  return enterprise_channel(enterprise_id) + ".environment." + std::to_string(environment_id);
}

std::string user_channel(std::int64_t user_id) { return "private-user." + std::to_string(user_id); }

LiveEvents::LiveEvents(push::Broadcaster& broadcaster, const http::Request& request)
    : broadcaster_(broadcaster) {
  const std::string socket_id(request.header("x-socket-id"));
  // A missing or malformed id leaves socket_id_ empty, so no connection is named for exclusion.
  if (push::valid_socket_id(socket_id)) socket_id_ = socket_id;
}

void LiveEvents::add(std::string channel, std::string event, nlohmann::json data,
                     std::int64_t actor_id, bool to_acting_window) {
  data["actor_id"] = actor_id;
  events_.push_back(
      {std::move(channel), std::move(event), std::move(data), to_acting_window, nullptr, {}, {}});
}

void LiveEvents::add_for(std::string channel, std::string event, nlohmann::json data,
                         std::set<std::int64_t> audience, nlohmann::json others,
                         std::int64_t actor_id, bool to_acting_window) {
  data["actor_id"] = actor_id;
  // Indexing a null JSON value would turn it into an object, and send would then pass a payload
  // for the other listeners.
  if (!others.is_null()) others["actor_id"] = actor_id;
  events_.push_back({std::move(channel), std::move(event), std::move(data), to_acting_window,
                     nullptr, std::move(audience), std::move(others)});
}

void LiveEvents::later(std::function<void()> build) {
  events_.push_back({{}, {}, nullptr, false, std::move(build), {}, {}});
}

void LiveEvents::send(const Event& e) const {
  const std::string_view except =
      e.to_acting_window ? std::string_view() : std::string_view(socket_id_);
  // Tests that an audience was set, not that it has members: an empty set still goes this way.
  if (e.audience)
    broadcaster_.broadcast_to(e.channel, e.name, e.data, *e.audience,
                              e.others.is_null() ? nullptr : &e.others, except);
  else
    broadcaster_.broadcast(e.channel, e.name, e.data, except);
}

void LiveEvents::publish() {
  // Callbacks append to events_ during the loop, so it walks a separate vector.
  std::vector<Event> queued = std::move(events_);
  events_.clear();
  for (auto& e : queued) {
    if (!e.build) {
      send(e);
      continue;
    }
    // What the work queues goes out here, before the events queued after it.
    e.build();
    // Queued as A, a callback adding B and C, then D, the events leave as A, B, C, D.
    publish();
  }
}

}  // namespace vorn::api
