/*
 * Builds the JSON messages that make the page run one of its callbacks. A Channel posts to a
 * single callback id, while EventHub keeps a locked table of listeners and posts once for each
 * match.
 */
#include "core/page_port.hpp"

#include <vector>

#include "core/dispatcher.hpp"

namespace vorn {

Channel Channel::from_arg(const json& value, PagePost post) {
  // Parsed non-negative integers are stored as unsigned, so an id of 7 passes, while -7 and 7.0
  // are refused.
  const auto it = value.is_object() ? value.find("__vornChannel") : value.end();
  if (!value.is_object() || it == value.end() || !it->is_number_unsigned()) {
    throw ArgumentError("expected a channel");
  }
  return Channel(it->get<std::uint64_t>(), std::move(post));
}

void Channel::send(const json& payload) const {
  post_({{"kind", "callback"}, {"id", id_}, {"payload", payload}});
}

std::uint64_t EventHub::listen(std::string event, std::uint64_t handler) {
  std::lock_guard lock(mutex_);
  const auto id = next_id_++;
  listeners_.emplace(id, Listener{std::move(event), handler});
  return id;
}

void EventHub::unlisten(std::string_view event, std::uint64_t event_id) {
  std::lock_guard lock(mutex_);
  const auto it = listeners_.find(event_id);
  // Both the id and the event name must match; otherwise the call does nothing.
  if (it != listeners_.end() && it->second.event == event) listeners_.erase(it);
}

void EventHub::emit(std::string_view event, const json& payload) {
  // Targets are copied under the lock and posted after its release, so a post that calls back into
  // listen or unlisten cannot deadlock. A listener removed in between may still get this event.
  std::vector<std::pair<std::uint64_t, std::uint64_t>> targets;
  {
    std::lock_guard lock(mutex_);
    for (const auto& [id, listener] : listeners_) {
      if (listener.event == event) targets.emplace_back(id, listener.handler);
    }
  }
  for (const auto& [id, handler] : targets) {
    post_({{"kind", "callback"},
           {"id", handler},
           {"payload", {{"event", event}, {"id", id}, {"payload", payload}}}});
  }
}

}  // namespace vorn
