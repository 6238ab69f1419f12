#pragma once
#include "api/context.hpp"
#include "http/router.hpp"

namespace vorn::api {

// The caller's role in an organisation (GET /api/auth/permission).
void register_permissions(http::Router& router, ServiceContext& context);

}  // namespace vorn::api
