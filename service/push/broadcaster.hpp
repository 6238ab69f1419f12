#pragma once
#include <nlohmann/json.hpp>
#include <string>

namespace vorn::push {

// What features call to tell listeners of a change: one event on one channel.
class Broadcaster {
 public:
  virtual ~Broadcaster() = default;
  virtual void broadcast(const std::string& channel, const std::string& event,
                         const nlohmann::json& data) = 0;
};

}  // namespace vorn::push
