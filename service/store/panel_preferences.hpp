#pragma once
// How the card detail opens for one user: per environment ("sidebar", "modal" or "full"), and per
// organisation a map of areas outside environments, each `{card_painel_size}`.
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "store/database.hpp"

namespace vorn::store {

class PanelPreferenceRepository {
 public:
  explicit PanelPreferenceRepository(Connection& connection) : db_(connection) {}

  void set_environment(std::int64_t environment_id, std::int64_t user_id,
                       const std::string& card_painel_size);
  // The stored map of the organisation (an empty object when none).
  nlohmann::json enterprise(std::int64_t enterprise_id, std::int64_t user_id);
  void set_enterprise(std::int64_t enterprise_id, std::int64_t user_id,
                      const nlohmann::json& preferences);

 private:
  Connection& db_;
};

}  // namespace vorn::store
