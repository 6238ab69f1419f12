#pragma once
#include "api/context.hpp"
#include "http/router.hpp"

namespace vorn::api {

// Onboarding: the set-up status of an organisation.
void register_onboarding(http::Router& router, ServiceContext& context);

}  // namespace vorn::api
