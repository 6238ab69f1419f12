#pragma once
#include "api/context.hpp"
#include "http/router.hpp"

namespace vorn::api {

// Environments: listing, search, reading by uuid, creating (also in place of the last one),
// editing, privacy, deleting, tags, field visibility, the environments where the caller holds a
// minimum right, and the access rule of environment channels.
void register_environments(http::Router& router, ServiceContext& context);

}  // namespace vorn::api
