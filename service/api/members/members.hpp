#pragma once
#include "api/context.hpp"
#include "http/router.hpp"

namespace vorn::api {

// The people of an organisation, read by its members: the member list with roles and the user
// list the member pickers offer.
void register_members(http::Router& router, ServiceContext& context);

}  // namespace vorn::api
