// A push subscriber for tests: keeps every frame it is given, parsed.
#pragma once

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "push/channel_registry.hpp"

namespace vorn::push {

class RecordingSubscriber : public Subscriber {
 public:
  explicit RecordingSubscriber(std::string id) : id_(std::move(id)) {}
  const std::string& socket_id() const override { return id_; }
  void deliver(std::shared_ptr<const std::string> frame) override {
    frames.push_back(nlohmann::json::parse(*frame));
  }
  std::vector<nlohmann::json> frames;

 private:
  std::string id_;
};

}  // namespace vorn::push
