#pragma once
// A notification as the client receives it: the stored record with its card and environment.
#include <nlohmann/json.hpp>

#include "store/database.hpp"
#include "store/notifications.hpp"

namespace vorn::api {

nlohmann::json notification_json(store::Connection& db, const store::Notification& n);

}  // namespace vorn::api
