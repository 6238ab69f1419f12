#pragma once
#include <cstdint>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <string_view>

namespace vorn::push {

// What features call to tell listeners of a change: one event on one channel. A request made
// from a window names its push connection (`except_socket_id`), which then does not receive the
// event: that window has already applied the change.
class Broadcaster {
 public:
  virtual ~Broadcaster() = default;
  virtual void broadcast(const std::string& channel, const std::string& event,
                         const nlohmann::json& data, std::string_view except_socket_id = {}) = 0;
  // The event for some listeners only: those listening as one of `audience` receive `data`,
  // every other listener `others` (nothing when null).
  virtual void broadcast_to(const std::string& channel, const std::string& event,
                            const nlohmann::json& data, const std::set<std::int64_t>& audience,
                            const nlohmann::json* others,
                            std::string_view except_socket_id = {}) = 0;
};

}  // namespace vorn::push
