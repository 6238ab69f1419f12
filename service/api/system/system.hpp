#pragma once
#include "api/context.hpp"
#include "http/router.hpp"

namespace vorn::api {

// GET /api/health.
void register_system(http::Router& router, ServiceContext& context);

}  // namespace vorn::api
