#pragma once
#include "api/context.hpp"
#include "http/router.hpp"

namespace vorn::api {

// The release channel the desktop clients read, without a session: the update manifest
// (GET /api/desktop/updates/{target}-{arch}/{current_version}), the newest published release
// (GET /api/releases/latest) and the release files (GET /api/releases/assets/{id}/download).
void register_releases(http::Router& router, ServiceContext& context);

}  // namespace vorn::api
