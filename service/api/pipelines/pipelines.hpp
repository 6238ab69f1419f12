#pragma once
#include "api/context.hpp"
#include "http/router.hpp"

namespace vorn::api {

// Columns of an environment: listing (hidden ones too), creating, renaming and recolouring,
// reordering, hiding and showing, and deleting.
void register_pipelines(http::Router& router, ServiceContext& context);

}  // namespace vorn::api
