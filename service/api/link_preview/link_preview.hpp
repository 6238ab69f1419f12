#pragma once
#include "api/context.hpp"
#include "http/router.hpp"

namespace vorn::api {

// GET /api/link-preview?url=…: the title, description, picture, site name and icon of a public
// web page.
void register_link_preview(http::Router& router, ServiceContext& context);

}  // namespace vorn::api
