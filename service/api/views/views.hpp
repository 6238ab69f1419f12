#pragma once
#include "api/context.hpp"
#include "http/router.hpp"

namespace vorn::api {

// The views (1 board, 2 list, 3 calendar, 4 charts) each user switched on in an environment.
void register_views(http::Router& router, ServiceContext& context);

}  // namespace vorn::api
