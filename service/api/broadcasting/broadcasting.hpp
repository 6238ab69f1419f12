#pragma once
#include "api/context.hpp"
#include "http/router.hpp"

namespace vorn::api {

// POST /api/broadcasting/auth: signs a socket's subscription to a private channel the caller
// may listen on.
void register_broadcasting(http::Router& router, ServiceContext& context);

}  // namespace vorn::api
