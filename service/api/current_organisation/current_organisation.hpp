#pragma once
#include "api/context.hpp"
#include "http/router.hpp"

namespace vorn::api {

// The organisation the user works in: switching, the presence report and the last organisation.
void register_current_organisation(http::Router& router, ServiceContext& context);

}  // namespace vorn::api
