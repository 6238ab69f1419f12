#pragma once
// Notification preferences per user and organisation: the record with its defaults, the checks
// of a saved group, and GET/POST /api/notification-preferences.
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string_view>

#include "api/context.hpp"
#include "store/database.hpp"

namespace vorn::api {

// Every field with the value a user who never saved has.
nlohmann::json default_preferences();
// The stored record over the defaults.
nlohmann::json load_preferences(store::Connection& db, std::int64_t user_id,
                                std::int64_t enterprise_id);
// The preference that asks for an e-mail about notifications of `type` ("" when none does).
std::string_view email_preference_for(std::string_view type);

void register_notification_preferences(http::Router& router, ServiceContext& ctx);

}  // namespace vorn::api
