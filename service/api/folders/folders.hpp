#pragma once
#include "api/context.hpp"
#include "http/router.hpp"

namespace vorn::api {

// Environment folders: the sidebar tree (folders with the environments the caller sees), one
// folder, creating, renaming, moving and deleting folders.
void register_folders(http::Router& router, ServiceContext& context);

}  // namespace vorn::api
