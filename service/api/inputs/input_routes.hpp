#pragma once
// The parts of the custom field family, each registering its own requests.
#include "api/context.hpp"
#include "http/router.hpp"

namespace vorn::api {

void register_field_definitions(http::Router& router, ServiceContext& ctx);
void register_field_values(http::Router& router, ServiceContext& ctx);
void register_relation_search(http::Router& router, ServiceContext& ctx);

}  // namespace vorn::api
