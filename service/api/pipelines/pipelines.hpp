#pragma once
#include "api/context.hpp"
#include "http/router.hpp"

namespace vorn::api {

// Columns of an environment. For now creating one (a new environment's initial columns).
void register_pipelines(http::Router& router, ServiceContext& context);

}  // namespace vorn::api
