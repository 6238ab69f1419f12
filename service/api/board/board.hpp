#pragma once
#include "api/context.hpp"
#include "http/router.hpp"

namespace vorn::api {

// The board of an environment: its snapshot, further pages of a column, moving a card and the
// environment's custom field definitions.
void register_board(http::Router& router, ServiceContext& context);

}  // namespace vorn::api
