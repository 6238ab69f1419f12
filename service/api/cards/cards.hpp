#pragma once
#include "api/context.hpp"
#include "http/router.hpp"

namespace vorn::api {

// Cards. For now the organisation-wide card search of the global search and the move dialogs.
void register_cards(http::Router& router, ServiceContext& context);

}  // namespace vorn::api
