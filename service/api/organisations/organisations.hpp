#pragma once
#include "api/context.hpp"
#include "http/router.hpp"

namespace vorn::api {

// Organisations and roles: reading, listing, creating, deleting and restoring organisations,
// the caller's role, switching, the presence report and the set-up status.
void register_organisations(http::Router& router, ServiceContext& context);

}  // namespace vorn::api
