#pragma once
#include <optional>
#include <string_view>

#include "api/context.hpp"
#include "http/router.hpp"
#include "store/database.hpp"
#include "store/users.hpp"

namespace vorn::api {

// The organisation's channels: "private-enterprise.<id>" for its members and
// "private-enterprise.<id>.user.<user id>" for that member alone. Other channel names are left to
// their own rules (nothing returned).
std::optional<bool> organisation_channel_verdict(store::Connection& db, const store::User& user,
                                                 std::string_view channel);

// POST /api/broadcasting/auth: signs a socket's subscription to a private channel the caller
// may listen on.
void register_broadcasting(http::Router& router, ServiceContext& context);

}  // namespace vorn::api
