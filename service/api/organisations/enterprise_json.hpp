#pragma once
// An organisation as the client receives it.
#include <nlohmann/json.hpp>
#include <optional>

#include "store/organisations.hpp"

namespace vorn::api {

nlohmann::json enterprise_json(const store::Enterprise& enterprise,
                               std::optional<store::Role> role = std::nullopt,
                               bool is_default = false);

}  // namespace vorn::api
