#pragma once
#include "api/context.hpp"

namespace vorn::api {

// PUT /api/card/order: moves a placement to an index of a column of its environment.
http::Response move_card(ServiceContext& ctx, http::Request& request);

}  // namespace vorn::api
