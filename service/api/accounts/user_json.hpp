#pragma once
#include <nlohmann/json.hpp>

#include "store/users.hpp"

namespace vorn::api {

// The User as the client receives it; never the password hash.
nlohmann::json user_json(const store::User& user);

}  // namespace vorn::api
