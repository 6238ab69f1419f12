#pragma once
// Who is calling: the bearer token of a request resolved to its user.
#include "http/request.hpp"
#include "http/router.hpp"
#include "store/database.hpp"
#include "store/users.hpp"

namespace vorn::api {

// The signed-in user; throws HttpError 401 for a missing, unknown or expired token.
store::User require_user(store::Connection& db, const http::Request& request);

// Gate of the upload routes of signed-in users: the bearer token must open a live session.
http::UploadGate signed_in_uploads(store::Database& database);

}  // namespace vorn::api
