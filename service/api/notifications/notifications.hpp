#pragma once
// The notification requests: a user's own lists (inbox, archived, all; paged), marking read and
// archiving, one or all; and the preferences (preferences.hpp). Another user's notification is
// unknown (404) to the caller.
#include "api/context.hpp"

namespace vorn::api {

void register_notifications(http::Router& router, ServiceContext& ctx);

}  // namespace vorn::api
