// Messages from native code to the page: command replies, channel messages and events all
// travel as one JSON message handed to the platform's "post to page".
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>

namespace vorn {

using json = nlohmann::json;
using PagePost = std::function<void(const json& message)>;

// A callback the page registered (a channel or an event handler), addressed by its id.
class Channel {
 public:
  Channel(std::uint64_t id, PagePost post) : id_(id), post_(std::move(post)) {}
  // Reads a channel passed in the arguments as {"__vornChannel": id}.
  static Channel from_arg(const json& value, PagePost post);

  void send(const json& payload) const;
  std::uint64_t id() const { return id_; }

 private:
  std::uint64_t id_;
  PagePost post_;
};

// Page listeners of named events ("store://change", window focus and blur, page emits).
class EventHub {
 public:
  explicit EventHub(PagePost post) : post_(std::move(post)) {}

  std::uint64_t listen(std::string event, std::uint64_t handler);
  void unlisten(std::string_view event, std::uint64_t event_id);
  void emit(std::string_view event, const json& payload);

 private:
  struct Listener {
    std::string event;
    std::uint64_t handler;
  };
  PagePost post_;
  std::mutex mutex_;
  std::uint64_t next_id_ = 1;
  std::map<std::uint64_t, Listener> listeners_;
};

}  // namespace vorn
