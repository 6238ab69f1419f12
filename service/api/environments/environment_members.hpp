#pragma once
#include "api/context.hpp"
#include "http/router.hpp"

namespace vorn::api {

// The members of an environment and their rights: listing, adding, changing and removing.
void register_environment_members(http::Router& router, ServiceContext& context);

}  // namespace vorn::api
