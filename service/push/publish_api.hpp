#pragma once
// The signed HTTP publish API that standard server libraries speak:
// POST /apps/{app_id}/events and POST /apps/{app_id}/batch_events.
#include "http/router.hpp"
#include "push/hub.hpp"

namespace vorn::push {

void register_publish_api(http::Router& router, Hub& hub);

}  // namespace vorn::push
