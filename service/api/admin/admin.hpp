#pragma once
#include <string>

#include "api/context.hpp"
#include "http/router.hpp"

namespace vorn::api {

// The release console's side of the service, under /api/admin: administrator sign-in (accounts
// apart from users, their own bearer tokens), the release list and its changes, and adding a
// draft release with its files.
void register_admin(http::Router& router, ServiceContext& context);

// Whether the request carries a live administrator token.
bool has_admin_session(store::Connection& db, const http::Request& request);

// Creates the administrator, or sets a new password for an existing one (service command line).
void ensure_admin(ServiceContext& context, const std::string& email, const std::string& password);

}  // namespace vorn::api
