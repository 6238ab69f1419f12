#pragma once
#include "api/context.hpp"
#include "http/router.hpp"

namespace vorn::api {

// Cards: the organisation-wide card search, and every request group of card_routes.hpp.
void register_cards(http::Router& router, ServiceContext& context);

}  // namespace vorn::api
