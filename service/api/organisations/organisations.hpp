#pragma once
#include "api/context.hpp"
#include "http/router.hpp"

namespace vorn::api {

// Organisations: reading, listing, creating, deleting and restoring them.
void register_organisations(http::Router& router, ServiceContext& context);

}  // namespace vorn::api
